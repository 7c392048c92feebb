# Makes the Debian package of the build into a scratch folder and checks what it holds. Run
# by CTest with -DBUILD_DIR, -DWORK_DIR, -DCPACK, -DDPKG_DEB, -DHAVE_LEXARO.
function(fail what)
  message(FATAL_ERROR "package test: ${what}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
if(NOT status EQUAL 0)
  fail("cpack failed (${status}):\n${text}")
endif()
file(GLOB packages ${WORK_DIR}/lexaro_*.deb)
list(LENGTH packages n)
if(NOT n EQUAL 1)
  fail("expected one lexaro_*.deb, found ${n}:\n${text}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${packages} Package
                OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT name STREQUAL "lexaro")
  fail("package name '${name}'")
endif()
execute_process(COMMAND ${DPKG_DEB} --contents ${packages} OUTPUT_VARIABLE contents)
set(wanted ./usr/bin/lexaro ./usr/bin/lxdict ./usr/lib/lexaro/LEXARO.CFG
    ./usr/share/applications/lexaro.desktop ./usr/share/man/man1/lxdict.1)
if(HAVE_LEXARO)
  list(APPEND wanted ./usr/lib/lexaro/LEXARO.EXE)
endif()
foreach(path IN LISTS wanted)
  string(FIND "${contents}" " ${path}\n" at)
  if(at LESS 0)
    fail("the package lacks ${path}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
