# Installs the build into a fresh prefix and checks what a user gets: the program folder with
# its configuration and every dictionary it names, the two commands, the desktop entry, the
# icon, the manual pages and the licence. Run by CTest with -DBUILD_DIR, -DWORK_DIR,
# -DREAL_DICTIONARIES, -DHAVE_ICON, -DHAVE_LEXARO and -DDESKTOP_FILE_VALIDATE (may be empty or
# *-NOTFOUND).

function(fail what)
  message(FATAL_ERROR "install test: ${what}")
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path})
    fail("missing ${path}")
  endif()
endfunction()

# Runs a command (an argument vector, no shell) and gives its status and output.
function(run out_status out_text)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text
                  ERROR_VARIABLE text)
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
file(MAKE_DIRECTORY ${prefix})
run(status text ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(NOT status EQUAL 0)
  fail("cmake --install failed (${status}):\n${text}")
endif()

set(program_dir ${prefix}/lib/lexaro)
expect_file(${prefix}/bin/lexaro)
expect_file(${prefix}/bin/lxdict)
expect_file(${program_dir}/LEXARO.CFG)
expect_file(${prefix}/share/applications/lexaro.desktop)
expect_file(${prefix}/share/man/man1/lxdict.1)
expect_file(${prefix}/share/man/man1/lexaro.1)
expect_file(${prefix}/share/doc/lexaro/LICENSE)
include(${CMAKE_CURRENT_LIST_DIR}/readme_links.cmake)
file(READ ${prefix}/share/doc/lexaro/README.md readme)
check_readme_links("${readme}" ${prefix}/share/doc/lexaro)
if(HAVE_ICON)
  expect_file(${prefix}/share/icons/hicolor/32x32/apps/lexaro.png)
  file(READ ${prefix}/share/icons/hicolor/32x32/apps/lexaro.png head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    fail("lexaro.png is not a PNG (${head})")
  endif()
endif()
if(HAVE_LEXARO)
  expect_file(${program_dir}/LEXARO.EXE)
  if(NOT IS_DIRECTORY ${program_dir} OR IS_SYMLINK ${program_dir}/LEXARO.EXE)
    fail("LEXARO.EXE is not a file of the program folder")
  endif()
  # The keeper is LEXARO.EXE itself: beside it lie only its data files, the analysers and the
  # lttoolbox module that reads them.
  file(GLOB names LIST_DIRECTORIES false RELATIVE ${program_dir} ${program_dir}/*)
  foreach(name IN LISTS names)
    if(NOT name MATCHES
       "^(LEXARO\\.[A-Z0-9]+|WINHELP\\.HLP|[a-z-]+\\.lxa|lexaro_lttoolbox\\.so)$")
      fail("the program folder holds ${name}, not only LEXARO.EXE and its data")
    endif()
  endforeach()
endif()

# Every dictionary that the installed configuration names lies beside the program, and the
# installed lxdict reads it.
file(STRINGS ${program_dir}/LEXARO.CFG definitions REGEX "^[1-5]=")
list(LENGTH definitions n)
if(n EQUAL 0)
  fail("LEXARO.CFG names no dictionary")
endif()
set(total 0)
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE "\r$" "" definition "${definition}")
  if(NOT definition MATCHES "^[1-5]=[^, ]+[, ](.+)$")
    fail("cannot read the definition '${definition}'")
  endif()
  set(dictionary ${program_dir}/LEXARO.${CMAKE_MATCH_1})
  expect_file(${dictionary})
  run(status text ${prefix}/bin/lxdict info --json ${dictionary})
  if(NOT status EQUAL 0 OR NOT text MATCHES "\"count\": *([0-9]+)")
    fail("lxdict info on ${dictionary} (${status}):\n${text}")
  endif()
  math(EXPR total "${total} + ${CMAKE_MATCH_1}")
  if(REAL_DICTIONARIES AND CMAKE_MATCH_1 LESS 5000)
    fail("${dictionary} holds only ${CMAKE_MATCH_1} headwords")
  endif()
endforeach()
message(STATUS "install test: ${n} dictionaries, ${total} headwords in all")

# The desktop entry starts the `lexaro` command with the installed icon.
file(READ ${prefix}/share/applications/lexaro.desktop entry)
foreach(line "Name=Lexaro" "Exec=lexaro" "Icon=lexaro" "Categories=Office;Dictionary;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at LESS 0)
    fail("lexaro.desktop lacks the line ${line}")
  endif()
endforeach()
if(DESKTOP_FILE_VALIDATE)
  run(status text ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/lexaro.desktop)
  if(NOT status EQUAL 0)
    fail("desktop-file-validate:\n${text}")
  endif()
endif()

# The `lexaro` command finds the program folder from its own place, through a symbolic link,
# and hands every argument on unchanged. A stand-in program reports what it was given.
set(fake ${WORK_DIR}/moved)
file(MAKE_DIRECTORY ${fake}/bin ${fake}/lib/lexaro ${WORK_DIR}/elsewhere)
file(COPY ${prefix}/bin/lexaro DESTINATION ${fake}/bin)
file(WRITE ${fake}/lib/lexaro/LEXARO.EXE "#!/bin/sh\nprintf '[%s]\\n' \"$0\" \"$@\"\n")
file(CHMOD ${fake}/lib/lexaro/LEXARO.EXE PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CREATE_LINK ${fake}/bin/lexaro ${WORK_DIR}/elsewhere/lx SYMBOLIC)
file(REAL_PATH ${fake}/lib/lexaro/LEXARO.EXE want_program)
# Called directly: passing through run() would lose the empty argument.
execute_process(COMMAND ${WORK_DIR}/elsewhere/lx "two words" "it's" "$HOME" "" "-x" "*"
                RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
set(want "[${want_program}]\n[two words]\n[it's]\n[$HOME]\n[]\n[-x]\n[*]\n")
if(NOT status EQUAL 0 OR NOT text STREQUAL want)
  fail("lexaro passed on (${status}):\n${text}\ninstead of:\n${want}")
endif()

# Without its program, or its whole program folder, it says what is missing.
file(REMOVE ${fake}/lib/lexaro/LEXARO.EXE)
run(status text ${fake}/bin/lexaro)
if(NOT status EQUAL 127 OR NOT text MATCHES "lib/lexaro/LEXARO.EXE is missing")
  fail("lexaro without its program (${status}):\n${text}")
endif()
file(REMOVE_RECURSE ${fake}/lib)
run(status text ${fake}/bin/lexaro)
if(NOT status EQUAL 127 OR NOT text MATCHES "lib/lexaro/LEXARO.EXE is missing")
  fail("lexaro without its program folder (${status}):\n${text}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
