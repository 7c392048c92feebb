# Checks what the Debian package gives a user: the program folder with the configuration,
# every dictionary and analyser it names, the commands, the menu entry, both manual pages (compressed), the
# copyright file with both licences and the changelog, and no second program file beside
# LEXARO.EXE, the icons and the metainfo (validated with AppStream's own tool). Run with
# -DDEB=<the .deb> -DDPKG_DEB=<dpkg-deb> -DWORK_DIR=<scratch folder> [-DAPPSTREAMCLI=<it>].
function(fail what)
  message(FATAL_ERROR "package test: ${what}")
endfunction()

if(NOT EXISTS "${DEB}")
  fail("no package '${DEB}'")
endif()
execute_process(COMMAND ${DPKG_DEB} --field ${DEB} Package
                OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT name STREQUAL "lexaro")
  fail("package name '${name}'")
endif()

# The packages whose text the dictionaries' order and extra vocabulary are made from, as
# debian/rules reads them from dicts/content/packages.txt.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_var.sh LEXARO_TRAIN_PACKAGES
                OUTPUT_VARIABLE train_packages RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(train_packages UNIX_COMMAND "${train_packages}")
if(NOT status EQUAL 0 OR NOT train_packages)
  fail("debian/rules names no [train] package of dicts/content/packages.txt")
endif()

# Built-Using names the exact source versions that the dictionaries and analysers come from:
# each Apertium package, hunspell dictionary and [train] package, at the version installed
# where the package was built (here).
execute_process(COMMAND ${DPKG_DEB} --field ${DEB} Built-Using
                OUTPUT_VARIABLE built_using OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(data apertium-eu-en apertium-eu-es apertium-eng-spa hunspell-eu hunspell-es
        hunspell-en-us ${train_packages})
  execute_process(COMMAND dpkg-query -f "\${source:Package} (= \${source:Version})" -W ${data}
                  OUTPUT_VARIABLE want RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("${data} is not installed here, so the package cannot have been made from it")
  endif()
  string(FIND "${built_using}" "${want}" at)
  if(at LESS 0)
    fail("Built-Using is '${built_using}', without '${want}'")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${DPKG_DEB} -x ${DEB} ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("dpkg-deb -x failed (${status})")
endif()
set(program_dir ${WORK_DIR}/usr/lib/lexaro)
foreach(path usr/bin/lexaro usr/bin/lxdict usr/lib/lexaro/LEXARO.EXE usr/lib/lexaro/LEXARO.CFG
        usr/lib/lexaro/LEXARO.HLP usr/lib/lexaro/WINHELP.HLP
        usr/share/applications/lexaro.desktop usr/share/man/man1/lexaro.1.gz
        usr/share/man/man1/lxdict.1.gz usr/share/doc/lexaro/copyright
        usr/share/doc/lexaro/changelog.gz)
  if(NOT EXISTS ${WORK_DIR}/${path})
    fail("the package lacks /${path}")
  endif()
endforeach()

# The program folder holds one program file, its lttoolbox module and its hunspell helper; the
# rest is data.
file(GLOB files RELATIVE ${program_dir} ${program_dir}/*)
list(SORT files)
file(STRINGS ${program_dir}/LEXARO.CFG definitions REGEX "^[1-5]=")
file(STRINGS ${program_dir}/LEXARO.CFG analysers REGEX "=[^,]+\\.lxa")
set(wanted LEXARO.CFG LEXARO.EXE LEXARO.HLP WINHELP.HLP)
foreach(analyser IN LISTS analysers)
  string(REGEX REPLACE "^[^=]*=([^\r]+)\r?$" "\\1" analyser "${analyser}")
  list(APPEND wanted ${analyser})
endforeach()
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE "\r$" "" definition "${definition}")
  if(NOT definition MATCHES "^[1-5]=[^, ]+[, ](.+)$")
    fail("cannot read the definition '${definition}'")
  endif()
  list(APPEND wanted LEXARO.${CMAKE_MATCH_1})
endforeach()
# The analysers that the configuration names (each once), and the module that reads them.
file(STRINGS ${program_dir}/LEXARO.CFG analysers REGEX "^[A-Za-z0-9]+=[^/]+\\.lxa")
foreach(analyser IN LISTS analysers)
  string(REGEX REPLACE "^[^=]+=|\r$" "" analyser "${analyser}")
  list(APPEND wanted ${analyser})
endforeach()
list(APPEND wanted lexaro_lttoolbox.so lexaro_hunspell)
list(REMOVE_DUPLICATES wanted)
list(SORT wanted)
if(NOT files STREQUAL wanted)
  fail("the program folder holds '${files}', not '${wanted}'")
endif()

# The README (compressed by the packaging when large) with every image it shows.
set(doc_dir ${WORK_DIR}/usr/share/doc/lexaro)
if(EXISTS ${doc_dir}/README.md.gz)
  execute_process(COMMAND gzip -dc ${doc_dir}/README.md.gz OUTPUT_VARIABLE readme
                  RESULT_VARIABLE status)
elseif(EXISTS ${doc_dir}/README.md)
  file(READ ${doc_dir}/README.md readme)
  set(status 0)
else()
  fail("the package lacks the README")
endif()
if(NOT status EQUAL 0)
  fail("cannot read the README (${status})")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/readme_links.cmake)
check_readme_links("${readme}" ${doc_dir})

# The icons at every size, the metainfo, and AppStream's judgement of them with the desktop
# entry together, as a software centre finds them in the package.
foreach(size 16 24 32 48 64 128 256)
  if(NOT EXISTS ${WORK_DIR}/usr/share/icons/hicolor/${size}x${size}/apps/lexaro.png)
    fail("the package lacks the ${size} x ${size} icon")
  endif()
endforeach()
foreach(path usr/share/icons/hicolor/scalable/apps/lexaro.svg
        usr/share/metainfo/example.lexaro.lexaro.metainfo.xml)
  if(NOT EXISTS ${WORK_DIR}/${path})
    fail("the package lacks /${path}")
  endif()
endforeach()
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --pedantic ${WORK_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT status EQUAL 0)
    fail("appstreamcli validate-tree:\n${text}")
  endif()
endif()

file(READ ${WORK_DIR}/usr/share/doc/lexaro/copyright copyright)
foreach(needle "License: Expat" "License: GPL-2" "apertium-eu-en" "apertium-eu-es"
        "apertium-eng-spa" "https://apertium.org/")
  string(FIND "${copyright}" "${needle}" at)
  if(at LESS 0)
    fail("the copyright file does not mention '${needle}'")
  endif()
endforeach()
# Each content source with its licence, one a line ("  name (source): licence").
foreach(data hunspell-eu hunspell-es hunspell-en-us ${train_packages})
  if(NOT copyright MATCHES "[ ,]${data}[ ,(:]")
    fail("the copyright file does not name the content source ${data} and its licence")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
