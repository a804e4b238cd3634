# Build step, run as cmake -P: the package's Depends, as dpkg-shlibdeps finds them in the
# installed programs and in the library probe (tools/library-probe), which links every
# library the shell opens itself, with the functions it takes of each.
#   -DSHLIBDEPS=path -DOUTPUT=file -DBINARIES=a,b,c
# dpkg-shlibdeps runs where it finds a debian/control, as in a package's source.
set(work ${OUTPUT}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "Source: zarvik\n\nPackage: zarvik\nArchitecture: any\n")
set(arguments "")
string(REPLACE "," ";" binaries "${BINARIES}")
foreach(binary ${binaries})
  list(APPEND arguments -e${binary})
endforeach()
execute_process(COMMAND ${SHLIBDEPS} -O ${arguments} WORKING_DIRECTORY ${work}
                OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${errors}")
endif()
file(WRITE ${OUTPUT}.new "${CMAKE_MATCH_1}\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
