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
