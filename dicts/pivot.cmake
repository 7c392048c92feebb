# The headwords through a pivot language (included by dicts/CMakeLists.txt when apertium-eng-spa
# and python3 are there): the six legs as `lxdict build --from apertium` first makes them from
# Apertium's data, in the build's order (the content steps' weights, when they are made), each
# whole and by part of speech, read by dicts/content/pivot.py, which writes the four
# ${_content_dir}/DIRECTION.pivot files that the dictionaries take with --extra-new.
set(_pivot_dir ${CMAKE_CURRENT_BINARY_DIR}/pivot)
set(_eng_spa_att ${CMAKE_CURRENT_BINARY_DIR}/eng-spa.att)
set(_spa_eng_att ${CMAKE_CURRENT_BINARY_DIR}/spa-eng.att)
foreach(pair eng-spa spa-eng)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${pair}.att
    COMMAND ${LEXARO_LT_PRINT} ${_eng_spa}/${pair}.autobil.bin
            ${CMAKE_CURRENT_BINARY_DIR}/${pair}.att
    DEPENDS ${_eng_spa}/${pair}.autobil.bin
    COMMENT "Transducer text of ${_eng_spa}/${pair}.autobil.bin"
    VERBATIM)
endforeach()
if(_content)
  # the English-Spanish legs' order, from the Spanish catalogs and their English originals
  foreach(pair eng-spa spa-eng)
    add_custom_command(OUTPUT ${_content_dir}/${pair}.order
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_content_dir}
      COMMAND Python3::Interpreter ${_content_src}/order.py --pair ${pair}
              --apertium ${LEXARO_APERTIUM_DATA} --packages ${LEXARO_CONTENT_PACKAGES}
              -o ${_content_dir}/${pair}.order
      DEPENDS ${_content_src}/order.py ${_content_deps}
      COMMENT "Translation order of ${pair} from Apertium's reading of real text"
      VERBATIM)
  endforeach()
endif()

# The parts of speech that a leg is cut to: the open classes one by one, the closed ones
# together (a Spanish pronoun may be an English determiner). Each is named by its first tag.
set(_pivot_pos n vblex adj adv np "pr,prn,det,num,cnjadv,cnjcoo,cnjsub,ij,rel,vbmod,preadv")

# One leg: NAME (eu-en, en-es...), the transducer text, the Apertium data folder and pair of
# the right side's generator, the order's pair; the rest are options of `lxdict build`.
set(_pivot_legs "")
set(_pivot_files "")
function(lexaro_pivot_leg name att folder gen_pair order_pair)
  set(gen ${LEXARO_APERTIUM_DATA}/${folder}/${gen_pair}.autogen.bin)
  set(pgen ${LEXARO_APERTIUM_DATA}/${folder}/${gen_pair}.autopgen.bin)
  set(args --from apertium --generator ${gen} --postgenerator ${pgen} ${ARGN})
  set(deps lxdict ${att} ${gen})
  if(_content)
    list(APPEND args --order ${_content_dir}/${order_pair}.order)
    list(APPEND deps ${_content_dir}/${order_pair}.order)
  endif()
  set(outputs ${_pivot_dir}/${name}.dic)
  set(commands COMMAND $<TARGET_FILE:lxdict> build ${args} -o ${_pivot_dir}/${name}.dic ${att})
  set(legs ${_pivot_legs} --leg ${name}=${_pivot_dir}/${name}.dic)
  foreach(pos ${_pivot_pos})
    string(REGEX REPLACE ",.*" "" first ${pos})
    set(out ${_pivot_dir}/${name}.${first}.dic)
    list(APPEND outputs ${out})
    list(APPEND commands COMMAND $<TARGET_FILE:lxdict> build ${args} --part-of-speech ${pos}
                         -o ${out} ${att})
    list(APPEND legs --leg ${name}:${first}=${out})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_pivot_dir}
    ${commands}
    DEPENDS ${deps}
    COMMENT "Pivot leg ${name}: Apertium's pairs of ${att}, whole and by part of speech"
    VERBATIM)
  set(_pivot_legs ${legs} PARENT_SCOPE)
  set(_pivot_files ${_pivot_files} ${outputs} PARENT_SCOPE)
endfunction()

lexaro_pivot_leg(eu-en ${_eu_en_att} apertium-eu-en eu-en eu-en)
lexaro_pivot_leg(en-eu ${_eu_en_att} apertium-eu-en eu-en eu-en --invert)
lexaro_pivot_leg(eu-es ${_eu_es_att} apertium-eu-es eu-es eu-es)
lexaro_pivot_leg(es-eu ${_eu_es_att} apertium-eu-es eu-es eu-es --invert)
lexaro_pivot_leg(en-es ${_eng_spa_att} apertium-eng-spa eng-spa eng-spa)
lexaro_pivot_leg(es-en ${_spa_eng_att} apertium-eng-spa spa-eng spa-eng)

set(_pivot_outputs "")
foreach(direction eu-en en-eu eu-es es-eu)
  list(APPEND _pivot_outputs ${_content_dir}/${direction}.pivot)
endforeach()
add_custom_command(OUTPUT ${_pivot_outputs}
  COMMAND Python3::Interpreter ${_content_src}/pivot.py --lxdict $<TARGET_FILE:lxdict>
          ${_pivot_legs} -o ${_content_dir}
  DEPENDS ${_content_src}/pivot.py ${_content_src}/vocab.py ${_pivot_files} lxdict
  COMMENT "Headwords the dictionaries lack, through a pivot language"
  VERBATIM)
