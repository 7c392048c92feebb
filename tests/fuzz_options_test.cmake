# Configures the sources with the fuzz targets and without the sanitizers, a build whose
# programs could never link: it must stop at configure time and say what is missing.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DLEXARO_FUZZ=ON
          -DLEXARO_SANITIZE=OFF -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(REMOVE_RECURSE ${WORK_DIR})
if(status EQUAL 0)
  message(FATAL_ERROR "LEXARO_FUZZ=ON without LEXARO_SANITIZE was configured; its build cannot link")
endif()
string(FIND "${err}" "LEXARO_FUZZ=ON needs LEXARO_SANITIZE=ON" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the configure failed without naming the missing LEXARO_SANITIZE:\n${err}")
endif()
