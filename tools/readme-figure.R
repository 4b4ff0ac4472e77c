# Draws man/figures/walsh.png, the picture in README.md: the Walsh spectrum
# of the Carlet-Feng function of 10 variables beside its levels. Run from
# the top of the tree with vantrix installed:
#   Rscript tools/readme-figure.R
library(vantrix)
n <- 10
modulus <- 0x409  # x^10 + x^3 + 1, primitive
e <- 1L
support <- 0L
for (i in seq_len(2^(n - 1) - 1)) {
  support <- c(support, e)
  e <- bitwShiftL(e, 1L)
  if (e >= 2^n) e <- bitwXor(e, modulus)
}
table <- integer(2^n)
table[support + 1L] <- 1L
dir.create("man/figures", showWarnings = FALSE, recursive = TRUE)
grDevices::png("man/figures/walsh.png", width = 900, height = 480, res = 110)
plot(boolean_function(table), main = "Walsh spectrum of a Carlet-Feng function, n = 10")
grDevices::dev.off()
