# The nine typeface outline files of Resources/, made at build time by the
# project's converter (lumofont) from freely licensed fonts, with the fonts'
# licence texts beside them. Nothing fetched or made here is committed.
#
# Text fonts come from Debian packages (scripts/setup installs them); the
# music font is fetched at configure time with `npm pack` into the build tree
# and checked against its published digest.
#
# Defines the target snv_typefaces, which fills <build>/Resources/.

set(SNV_RESOURCES_DIR ${CMAKE_BINARY_DIR}/Resources)

set(SNV_GENTIUM_BASIC_DIR /usr/share/fonts/truetype/gentium-basic)
set(SNV_GENTIUM_PLUS_DIR /usr/share/fonts/truetype/gentiumplus)
set(SNV_GENTIUM_BASIC_LICENSE /usr/share/doc/fonts-sil-gentium-basic/copyright)
set(SNV_GENTIUM_PLUS_LICENSE /usr/share/doc/fonts-sil-gentiumplus/copyright)
foreach(f ${SNV_GENTIUM_BASIC_DIR}/GenBasR.ttf ${SNV_GENTIUM_BASIC_DIR}/GenBasI.ttf
          ${SNV_GENTIUM_BASIC_DIR}/GenBasB.ttf ${SNV_GENTIUM_BASIC_DIR}/GenBasBI.ttf
          ${SNV_GENTIUM_PLUS_DIR}/GentiumPlus-Regular.ttf ${SNV_GENTIUM_PLUS_DIR}/GentiumPlus-Italic.ttf
          ${SNV_GENTIUM_BASIC_LICENSE} ${SNV_GENTIUM_PLUS_LICENSE})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: run scripts/setup (it installs fonts-sil-gentium-basic and fonts-sil-gentiumplus)")
  endif()
endforeach()

set(SNV_BRAVURA_PACKAGE "@vexflow-fonts/bravura@1.0.2")
set(SNV_BRAVURA_TARBALL "vexflow-fonts-bravura-1.0.2.tgz")
set(SNV_BRAVURA_SHA512
    "9f7282e61a6fd421286426cc278dd6794abbd5c208c9c3949567b6454e4e38820aad0f55f27d0a57cbffa17fcc0c7a244d7bd4c93a38bc9d9db283323017a0e3")
set(SNV_BRAVURA_DIR ${CMAKE_BINARY_DIR}/resources/bravura)
include(SnvNpmPackage)
snv_fetch_npm_package("the music font" ${SNV_BRAVURA_PACKAGE} ${SNV_BRAVURA_TARBALL} ${SNV_BRAVURA_SHA512}
                      ${SNV_BRAVURA_DIR} bravura.otf LICENSE.txt)

# Source font and how each file is made, in the typeface table's order.
set(_outputs "")
function(_snv_typeface output how input)
  set(out ${SNV_RESOURCES_DIR}/${output})
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND $<TARGET_FILE:lumofont> ${how} ${input} ${out}
      DEPENDS lumofont ${input}
      COMMENT "Making ${output}"
      VERBATIM)
  set(_outputs ${_outputs} ${out} PARENT_SCOPE)
endfunction()
_snv_typeface(fonts1/Bravura.lumofont convert ${SNV_BRAVURA_DIR}/bravura.otf)
_snv_typeface(fonts2/GentiumBasicRegular.lumofont convert ${SNV_GENTIUM_BASIC_DIR}/GenBasR.ttf)
_snv_typeface(fonts2/GentiumBasicItalic.lumofont convert ${SNV_GENTIUM_BASIC_DIR}/GenBasI.ttf)
_snv_typeface(fonts2/GentiumBasicBold.lumofont convert ${SNV_GENTIUM_BASIC_DIR}/GenBasB.ttf)
_snv_typeface(fonts2/GentiumBasicBoldItalic.lumofont convert ${SNV_GENTIUM_BASIC_DIR}/GenBasBI.ttf)
_snv_typeface(fonts2/GentiumPlusRegular.lumofont convert ${SNV_GENTIUM_PLUS_DIR}/GentiumPlus-Regular.ttf)
_snv_typeface(fonts2/GentiumPlusItalic.lumofont convert ${SNV_GENTIUM_PLUS_DIR}/GentiumPlus-Italic.ttf)
_snv_typeface(fonts1/Custom.lumofont custom ${SNV_GENTIUM_BASIC_DIR}/GenBasR.ttf)

# The text-sized music typeface is the music font unchanged.
add_custom_command(
    OUTPUT ${SNV_RESOURCES_DIR}/fonts1/BravuraText.lumofont
    COMMAND ${CMAKE_COMMAND} -E copy ${SNV_RESOURCES_DIR}/fonts1/Bravura.lumofont
            ${SNV_RESOURCES_DIR}/fonts1/BravuraText.lumofont
    DEPENDS ${SNV_RESOURCES_DIR}/fonts1/Bravura.lumofont
    VERBATIM)
list(APPEND _outputs ${SNV_RESOURCES_DIR}/fonts1/BravuraText.lumofont)

# The licences travel with the converted files.
foreach(licence "${SNV_BRAVURA_DIR}/LICENSE.txt=fonts1/OFL-Bravura.txt"
                "${SNV_GENTIUM_BASIC_LICENSE}=fonts2/OFL-Gentium-Basic.txt"
                "${SNV_GENTIUM_PLUS_LICENSE}=fonts2/OFL-Gentium-Plus.txt")
  string(REPLACE "=" ";" parts ${licence})
  list(GET parts 0 from)
  list(GET parts 1 to)
  add_custom_command(
      OUTPUT ${SNV_RESOURCES_DIR}/${to}
      COMMAND ${CMAKE_COMMAND} -E copy ${from} ${SNV_RESOURCES_DIR}/${to}
      DEPENDS ${from}
      VERBATIM)
  list(APPEND _outputs ${SNV_RESOURCES_DIR}/${to})
endforeach()

add_custom_target(snv_typefaces ALL DEPENDS ${_outputs})
