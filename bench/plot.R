# Time to draw each picture of one random function into a PNG device, with
# the goal that even n = 30 (a billion coefficients, drawn as the envelope
# per bin) plots in seconds. The function is made beforehand and the device
# opened outside the timing, so the figures are the spectrum, its summary
# and the drawing.
#
#   Rscript bench/plot.R                  installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...     uses the build already in dir
#   VANTRIX_BENCH_N="16 24"               other sizes (30 wants about 12 GiB free)
source("bench/helper.R")
attach_vantrix()

sizes <- as.integer(strsplit(Sys.getenv("VANTRIX_BENCH_N", "16 24 30"), " +")[[1]])
goal_seconds <- 10

cat(sprintf("%3s  %-16s %10s  %s\n", "n", "type", "seconds", "goal"))
met <- logical()
for (n in sizes) {
  set.seed(n)
  f <- random_boolean_function(n)
  for (type in c("walsh", "autocorrelation", "absolute")) {
    file <- tempfile(fileext = ".png")
    grDevices::png(file, width = 900, height = 600)
    # One call: a second page would time the writing of the first.
    seconds <- best_seconds(function() plot(f, type = type), reps = 1, batch = 0)
    grDevices::dev.off()
    unlink(file)
    ok <- seconds <= goal_seconds
    met <- c(met, ok)
    cat(sprintf("%3d  %-16s %10.2f  <= %d s: %s\n", n, type, seconds, goal_seconds, if (ok) "yes" else "NO"))
  }
  rm(f)
  invisible(gc())
}
cat(sprintf("\n%d of %d figures meet their goal\n", sum(met), length(met)))
