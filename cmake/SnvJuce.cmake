# Compiles the JUCE modules the project uses exactly once, into one static
# library that every subsystem library and executable links.
find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNV_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libcurl freetype2 zlib libpng libjpeg alsa)

add_library(snv_juce STATIC)
set(SNV_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_XINERAMA=1
    JUCE_USE_XRANDR=1
    JUCE_USE_XCURSOR=1
    JUCE_ALSA=1
    JUCE_JACK=0
    JUCE_PLUGINHOST_VST3=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_USE_CAMERA=0
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

target_link_libraries(snv_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_cryptography
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        PkgConfig::SNV_CODECS
        Threads::Threads
        ${CMAKE_DL_LIBS})
find_package(Threads REQUIRED)
target_compile_definitions(snv_juce PUBLIC ${SNV_JUCE_DEFINITIONS})
# The web view (the video player's) is built into the framework here, while
# the public definitions keep it out of every other source: turning it on
# there would recompile every source of the project for one class. The few
# sources that use it turn it on with snv_use_web_view; the video player's
# header refuses to compile without it. Its Linux back end is WebKitGTK in
# a child process; the framework loads libwebkit2gtk-4.0.so and libgtk-3.so
# at run time (Debian's libwebkit2gtk-4.0-dev and libgtk-3-dev), so only
# their headers are needed, and no program links them.
set(SNV_WEB_VIEW_OPTIONS -UJUCE_WEB_BROWSER -DJUCE_WEB_BROWSER=1)
target_compile_options(snv_juce PRIVATE ${SNV_WEB_VIEW_OPTIONS}
    $<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_COMPILE_OPTIONS>)
target_include_directories(snv_juce SYSTEM PRIVATE
    $<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_INCLUDE_DIRECTORIES>)
function(snv_use_web_view)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${SNV_WEB_VIEW_OPTIONS})
endfunction()
target_include_directories(snv_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})
# JUCE's own sources are not ours to lint.
target_compile_options(snv_juce PRIVATE -w)
set_target_properties(snv_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The sanitizer builds (SNV_SANITIZE, SNV_FUZZ) add their flags to every
# target, JUCE included. JUCE keeps AddressSanitizer and every
# UndefinedBehaviorSanitizer check but two, which its own code trips as a
# matter of course and which, built with -fno-sanitize-recover, abort:
# shifting negative values left (ZipFile::Builder does so for any date
# before 1980), and array bounds (the GIF decoder that builds the X11
# dragging-hand cursor indexes its code buffer at -2, inside its own
# object, the first time any component asks for that cursor). The checks
# are turned off for JUCE's own sources only, so the project's code stays
# fully checked. A runtime suppression list cannot do this: a check that
# does not recover aborts even when its report is suppressed.
if(SNV_SANITIZE OR SNV_FUZZ)
  target_compile_options(snv_juce PRIVATE -fno-sanitize=shift-base,bounds)
endif()
