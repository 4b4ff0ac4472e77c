# How failures of the native routines reach R. A routine that cannot finish
# (its working memory cannot be had, the immunity's next system would pass
# the memory budget, an option it reads is malformed) releases everything it
# holds and then calls native_failure() in this namespace, which raises the
# classed condition. An interrupt or a time limit is not a failure of ours:
# the routine frees its scratch and lets R's own condition go on.
#
# kind: "memory", "budget" or "option"; message: the text to show.
native_failure <- function(kind, message) {
  vantrix_abort(kind, message)
}

# R's own refusals to allocate, as it words them: vectors and memory blocks
# by their size, and its heaps running out.
allocation_failure_templates <- c(
  "cannot allocate vector of size %0.1f Gb", "cannot allocate vector of size %0.1f Mb",
  "cannot allocate vector of size %0.f Kb", "cannot allocate memory block of size %0.f Tb",
  "cannot allocate memory block of size %0.1f Gb", "vector memory exhausted (limit reached?)",
  "cons memory exhausted (limit reached?)", "memory exhausted (limit reached?)", "memory exhausted"
)

# Whether an error is one of those, in the language of this session.
is_allocation_failure <- function(e) {
  templates <- unique(c(allocation_failure_templates,
                        vapply(allocation_failure_templates, gettext, "", domain = "R", USE.NAMES = FALSE)))
  patterns <- gsub("%0\\\\\\.1?f", "[0-9.]+", gsub("([][(){}.*+?^$|\\\\])", "\\\\\\1", templates))
  message <- conditionMessage(e)
  any(vapply(patterns, function(p) grepl(paste0("^", p, "$"), message), logical(1)))
}

# expr, with R's refusal to allocate, in R code or in a native routine,
# raised as a vantrix_error_memory that names what R could not allocate,
# like every other memory failure of the package.
with_allocation_failures_classed <- function(expr) {
  withCallingHandlers(expr, error = function(e) {
    if (!inherits(e, "vantrix_error") && is_allocation_failure(e)) {
      vantrix_abort("memory", sprintf("R could not allocate what this call needs: %s.", conditionMessage(e)))
    }
  })
}
