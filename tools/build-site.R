# Builds the reference site into docs/ from this tree, offline (pkgdown
# would otherwise look the package up on CRAN and Bioconductor), against an
# installed vantrix for the examples:
#
#   Rscript tools/build-site.R          installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript tools/...   uses the build already in dir
source("tools/tree-library.R")
lib <- tree_library()
.libPaths(c(lib, .libPaths()))
options(pkgdown.internet = FALSE)
pkgdown::build_site(install = FALSE, new_process = FALSE, preview = FALSE)
