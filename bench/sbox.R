# Time of the S-box tables at 8 bits and of the streamed measures at 16 bits,
# one thread, each figure printed with its goal.
#
#   Rscript bench/sbox.R                  installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...     uses the build already in dir
#   VANTRIX_BENCH_QUICK=1                 skips the 16-bit measures
source("bench/helper.R")
attach_vantrix()

set.seed(1)
aes_inverse <- power_sbox(8, 254, modulus = 0x11B)
random8 <- sbox(sample(0:255))
random16 <- sbox(sample(0:65535))

# Each row: the figure, its call, how many timings keep their least (a
# 16-bit measure takes seconds, so two), the goal in seconds. Every routine
# first checks every value of the table: at most 1% of the 8-bit tables'
# goal, and a ten-thousandth of the 16-bit measures'.
rows <- list(
  list("check of every value, random permutation (8 bits)", function() vantrix:::check_sbox(random8), 3, 0.00005),
  list("check of every value, random permutation (16 bits)", function() vantrix:::check_sbox(random16), 3, 0.001),
  list("DDT, AES inversion (8 bits)", function() ddt(aes_inverse), 3, 0.005),
  list("LAT, AES inversion (8 bits)", function() lat(aes_inverse), 3, 0.005),
  list("BCT, AES inversion (8 bits)", function() bct(aes_inverse), 3, 0.005),
  list("DDT, random permutation (8 bits)", function() ddt(random8), 3, 0.005),
  list("LAT, random permutation (8 bits)", function() lat(random8), 3, 0.005),
  list("BCT, random permutation (8 bits)", function() bct(random8), 3, 0.005)
)
if (!nzchar(Sys.getenv("VANTRIX_BENCH_QUICK"))) {
  rows <- c(rows, list(
    list("differential_uniformity, random permutation (16 bits)",
         function() differential_uniformity(random16), 2, 10),
    list("linearity, random permutation (16 bits)", function() linearity(random16), 2, 30)
  ))
}

cat(sprintf("%-56s %12s %12s  %s\n", "figure", "seconds", "goal", "met"))
for (r in rows) {
  seconds <- best_seconds(r[[2]], r[[3]])
  cat(sprintf("%-56s %12.6f %12.6f  %s\n", r[[1]], seconds, r[[4]],
              if (seconds < r[[4]]) "yes" else "NO"))
}
