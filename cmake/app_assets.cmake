# Copies the Vazirmatn fonts, the app's symbols font and the Material icons (outlined and filled)
# from the npm packages that scripts/setup installs into <build>/data/assets,
# where AppAssets finds them beside the program (and the tests one level up).
set(_assets_out "${CMAKE_BINARY_DIR}/data/assets")
set(_font_src "${ORVANTA_ASSETS_DIR}/node_modules/vazirmatn/fonts/ttf")
set(_icon_src "${ORVANTA_ASSETS_DIR}/node_modules/@material-design-icons/svg")

if(EXISTS "${_font_src}" AND EXISTS "${_icon_src}")
  # The weights the theme draws with (400, 500, 600, 700): each file loaded
  # at start costs the first frame a few milliseconds.
  set(_font_files)
  foreach(_weight Regular Medium SemiBold Bold)
    list(APPEND _font_files "${_font_src}/Vazirmatn-${_weight}.ttf")
  endforeach()
  # The symbols the app draws as text and Vazirmatn lacks (AppAssets makes it
  # every family's first fallback).
  list(APPEND _font_files "${CMAKE_SOURCE_DIR}/app/resources/fonts/OrvantaSymbols-Regular.ttf"
    "${CMAKE_SOURCE_DIR}/app/resources/fonts/LICENSE-OrvantaSymbols.txt")
  set(_stamp "${CMAKE_BINARY_DIR}/data/assets.stamp")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} -E remove_directory "${_assets_out}/fonts"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_assets_out}/fonts"
    COMMAND ${CMAKE_COMMAND} -E copy ${_font_files} "${_assets_out}/fonts/"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${_icon_src}/outlined" "${_assets_out}/icons/outlined"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${_icon_src}/filled" "${_assets_out}/icons/filled"
    COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
    DEPENDS ${_font_files} "${_icon_src}/package.json"
    COMMENT "Copying fonts and icons into data/assets"
    VERBATIM)
  add_custom_target(orvanta_assets ALL DEPENDS "${_stamp}")
  add_dependencies(orvanta_app orvanta_assets)
else()
  message(WARNING "Fonts or icons missing under ${ORVANTA_ASSETS_DIR}: run scripts/setup; the app falls back to system fonts and no icons")
endif()
