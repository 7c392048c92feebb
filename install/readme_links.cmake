# The installed README's relative links and images (`[text](path)`, `![alt](path)`) must lie
# in the folder it is installed in, as they do in the source tree.
function(check_readme_links readme_text doc_dir)
  # Square brackets would hold a list's semicolons together: the link's "](" becomes a mark.
  string(REPLACE "](" "<link>" text "${readme_text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REGEX MATCHALL "<link>[^)]+\\)" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^<link>([^ )#]*).*$" "\\1" target "${link}")
    # Links with a scheme (https:, mailto:) and links within the page lead elsewhere.
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    if(NOT EXISTS "${doc_dir}/${target}")
      fail("the installed README refers to ${target}, which is not in ${doc_dir}")
    endif()
  endforeach()
endfunction()
