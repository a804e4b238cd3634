# Build step, run as cmake -P: makes a manual page of its scdoc source and compresses it as
# Debian wants (-9, and -n: no name or time stamp, so the same page gives the same bytes).
#   -DSCDOC=path -DGZIP=path -DSOURCE=page.1.scd -DPAGE=page.1   (SCDOC empty: gzip only)
#   -DEPOCH=seconds: the date in the page's footer (scdoc reads SOURCE_DATE_EPOCH)
if(SCDOC)
  if(EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
  endif()
  execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE}.new
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scdoc could not read ${SOURCE}")
  endif()
  file(RENAME ${PAGE}.new ${PAGE})
endif()
execute_process(COMMAND ${GZIP} -9n -c ${PAGE} OUTPUT_FILE ${PAGE}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${PAGE}")
endif()
