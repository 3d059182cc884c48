# The default installation of the shared library, written out because the
# sources live in subdirectories (entry/, models/): without a top-level
# source file or this script, R CMD check reports that src has no sources.
files <- Sys.glob(paste0("*", SHLIB_EXT))
dest <- file.path(R_PACKAGE_DIR, paste0("libs", R_ARCH))
dir.create(dest, recursive = TRUE, showWarnings = FALSE)
file.copy(files, dest, overwrite = TRUE)
if (file.exists("symbols.rds"))
  file.copy("symbols.rds", dest, overwrite = TRUE)
