# A cross build's native half (the web page's, the Windows programs'): the font
# converter and the icon drawer run on the build machine, so a native build of
# this same tree is made inside the cross build's folder. It gives the converted
# fonts' source and the icon drawer.
include(ExternalProject)

set(GLIMTOK_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
set(GLIMTOK_FONT_IMAGES_CPP ${GLIMTOK_NATIVE_DIR}/generated/font_images.cpp)
set(GLIMTOK_ICON_PROGRAM ${GLIMTOK_NATIVE_DIR}/packaging/glimtok-icon)
set(GLIMTOK_ICOPACK_PROGRAM ${GLIMTOK_NATIVE_DIR}/tools/glimtok-icopack)

# Under make the native build shares the outer build's jobs. The icon drawer first: its
# build brings a native tree made before the icon packer up to date, so that the
# second command knows that target.
if(CMAKE_GENERATOR MATCHES "Make")
  set(native_build $(MAKE) glimtok-icon COMMAND $(MAKE) glimtok-icopack)
else()
  set(native_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target glimtok-icon
    COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target glimtok-icopack)
endif()

ExternalProject_Add(glimtok_native
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${GLIMTOK_NATIVE_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMTOK_TESTS=OFF -DGLIMTOK_SDL=OFF
  BUILD_COMMAND ${native_build}
  INSTALL_COMMAND ""
  # The native tree follows every change of the sources.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${GLIMTOK_FONT_IMAGES_CPP} ${GLIMTOK_ICON_PROGRAM} ${GLIMTOK_ICOPACK_PROGRAM})

add_custom_target(glimtok_font_images DEPENDS glimtok_native)
set_source_files_properties(${GLIMTOK_FONT_IMAGES_CPP} PROPERTIES GENERATED ON)
