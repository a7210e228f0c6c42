# Copies SOURCE to TARGET only when TARGET does not exist: a file that the program folder already
# holds (perhaps changed by its users) is never replaced.
#   cmake -DSOURCE=<file> -DTARGET=<file> -P copy-if-missing.cmake
if(EXISTS "${TARGET}")
  message(STATUS "${TARGET} exists, kept as it is")
else()
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
  message(STATUS "${TARGET} laid out")
endif()
