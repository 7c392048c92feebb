# The content programs with none of their packages installed leave a dictionary exactly as
# Apertium's data alone makes it: the build without the optional corpora keeps today's order
# and vocabulary. Run with -DPYTHON=... -DLXDICT=... -DSOURCE=<repository> -DATT=<eu-en.att>
# -DAPERTIUM=<data folder> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/packages.txt "[train]\nlexaro-no-such-package\n[measure]\nlexaro-no-such-package\n")
set(content ${SOURCE}/dicts/content)
foreach(step
    "order.py;--pair;eu-en;-o;${WORK}/eu-en.order;--units;${WORK}/eu-en.units;--forms;${WORK}/eu-en.forms"
    "vocab.py;-o;${WORK}" "align.py;-o;${WORK}")
  list(POP_FRONT step program)
  execute_process(COMMAND ${PYTHON} ${content}/${program} --apertium ${APERTIUM}
                          --packages ${WORK}/packages.txt ${step}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} failed: ${err}")
  endif()
endforeach()
set(gen ${APERTIUM}/apertium-eu-en/eu-en.autogen.bin)
set(pgen ${APERTIUM}/apertium-eu-en/eu-en.autopgen.bin)
execute_process(COMMAND ${LXDICT} build --from apertium --generator ${gen} --postgenerator ${pgen}
                        --coded -o ${WORK}/plain.EUI ${ATT}
                RESULT_VARIABLE s1 ERROR_QUIET)
execute_process(COMMAND ${LXDICT} build --from apertium --generator ${gen} --postgenerator ${pgen}
                        --order ${WORK}/eu-en.order --extra ${WORK}/eu-en.extra
                        --extra-new ${WORK}/eu-en.new --extra ${WORK}/eu-en.units
                        --extra-existing ${WORK}/eu-en.forms
                        --coded -o ${WORK}/content.EUI ${ATT}
                RESULT_VARIABLE s2 ERROR_QUIET)
if(NOT s1 EQUAL 0 OR NOT s2 EQUAL 0)
  message(FATAL_ERROR "lxdict build failed: ${s1} ${s2}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/plain.EUI ${WORK}/content.EUI
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the dictionary made with empty content files differs from Apertium's")
endif()
file(REMOVE_RECURSE ${WORK})
