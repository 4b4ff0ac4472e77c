# Child R sessions for the fault tests. A session that is signalled or runs
# out of memory is a separate process, so that whatever happens to it cannot
# take down the session running the tests; it reports back through its
# output, and its exit status says whether it got to the end.

rscript_path <- function() file.path(R.home("bin"), "Rscript")

# TRUE when a library whose path matches `pattern` is mapped into this
# process: the sanitizer runtimes and valgrind's preload objects show up here.
mapped_into_session <- function(pattern) {
  maps <- tryCatch(readLines("/proc/self/maps", warn = FALSE), error = function(e) character())
  any(grepl(pattern, maps))
}

skip_without_child_r <- function() {
  testthat::skip_if_not(identical(Sys.info()[["sysname"]], "Linux"), "child-process tests need Linux")
  testthat::skip_if_not(file.exists(rscript_path()), "Rscript not found")
  testthat::skip_if_not(nzchar(Sys.which("bash")), "bash not found")
  # Under valgrind the children would run natively anyway; only the wait is slow.
  testthat::skip_if(mapped_into_session("vgpreload"), "running under valgrind")
}

# The library this session loaded vantrix from, so that a child tests the
# same build (a sanitized one in the sanitizer run).
vantrix_library <- function() dirname(getNamespaceInfo("vantrix", "path"))

wait_for_file <- function(path, timeout) {
  deadline <- Sys.time() + timeout
  while (!file.exists(path) || file.size(path) == 0) {
    if (Sys.time() > deadline) return(FALSE)
    Sys.sleep(0.02)
  }
  TRUE
}

# Starts `code` (lines of R) in a background Rscript with vantrix attached.
# `shell` is put before the Rscript command line (e.g. "ulimit -v 2000000;").
# In the child, `ready_file` names a file to write its process id to once it
# wants to be signalled.
start_child <- function(code, shell = "") {
  dir <- tempfile("vantrix-child-")
  dir.create(dir)
  files <- list(
    dir = dir, script = file.path(dir, "child.R"), output = file.path(dir, "output"),
    status = file.path(dir, "status"), ready = file.path(dir, "ready")
  )
  writeLines(c(
    sprintf("ready_file <- %s", deparse(files$ready)),
    sprintf("writeLines(as.character(Sys.getpid()), %s)", deparse(file.path(dir, "pid"))),
    sprintf("library(vantrix, lib.loc = %s)", deparse(vantrix_library())),
    code
  ), files$script)
  command <- sprintf(
    "%s %s --vanilla %s > %s 2>&1; echo $? > %s.tmp; mv %s.tmp %s", shell,
    shQuote(rscript_path()), shQuote(files$script), shQuote(files$output),
    shQuote(files$status), shQuote(files$status), shQuote(files$status)
  )
  system2(Sys.which("bash"), c("-c", shQuote(command)), wait = FALSE)
  files
}

child_pid <- function(child) {
  if (!wait_for_file(file.path(child$dir, "pid"), 30)) return(NA_integer_)
  as.integer(readLines(file.path(child$dir, "pid"), warn = FALSE)[1])
}

# Waits for the child to exit and returns its exit status and output; a child
# that hangs is killed and reported with status NA.
finish_child <- function(child, timeout = 60) {
  status <- NA_integer_
  if (wait_for_file(child$status, timeout)) {
    status <- as.integer(readLines(child$status, warn = FALSE)[1])
  } else {
    pid <- child_pid(child)
    if (!is.na(pid)) tools::pskill(pid, tools::SIGKILL)
  }
  output <- if (file.exists(child$output)) readLines(child$output, warn = FALSE) else character()
  unlink(child$dir, recursive = TRUE)
  list(status = status, output = output)
}

# Kills a child that is still running; for on.exit(), so that a test that
# stops early leaves nothing behind.
stop_child <- function(child) {
  if (dir.exists(child$dir) && !file.exists(child$status)) {
    pid <- child_pid(child)
    if (!is.na(pid)) tools::pskill(pid, tools::SIGKILL)
  }
}

# First line of a file the child may not have written yet, or "".
read_first_line <- function(path) {
  line <- tryCatch(suppressWarnings(readLines(path, n = 1, warn = FALSE)), error = function(e) character())
  if (length(line) == 0) "" else line
}

# Value of a "key: value" line the child printed, or NA.
child_report <- function(result, key) {
  line <- grep(paste0("^", key, ": "), result$output, value = TRUE)
  if (length(line) == 0) return(NA_character_)
  sub(paste0("^", key, ": "), "", line[length(line)])
}

# Child-side code: the process's resident and virtual sizes in MiB.
child_memory_code <- c(
  "proc_status_mib <- function(field) {",
  "  line <- grep(paste0('^', field, ':'), readLines('/proc/self/status'), value = TRUE)",
  "  as.numeric(gsub('[^0-9]', '', line)) / 1024",
  "}"
)
