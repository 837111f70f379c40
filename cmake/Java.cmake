# The Android Java bridge (src/engine/Java.*) and its desktop tests.
#
# On Android the engine compiles the bridge against the NDK's jni.h. On a desktop it uses the
# JDK's jni.h when a JDK is installed (Debian: default-jdk-headless); without one the bridge is
# the silent no-VM path. The tests start a real JVM from the same JDK (libjvm) with stand-in
# Android classes from tests/java, compiled by that JDK's javac so the class files match the VM.
# Without a JDK the JVM tests skip.
#
#   lunchbox_use_jni(<target>)       compile <target> and its users with jni.h, LUNCHBOX_HAS_JNI
#   lunchbox_use_test_jvm(<target>)  link libjvm, build the stand-ins first, LUNCHBOX_TEST_JVM and
#                                    LUNCHBOX_TEST_JAVA_CLASSES (their class path)

set(LUNCHBOX_JNI OFF)
set(LUNCHBOX_TEST_JVM OFF)

if(ANDROID)
  set(LUNCHBOX_JNI ON)
else()
  find_package(JNI COMPONENTS JVM)
  if(JNI_FOUND)
    set(LUNCHBOX_JNI ON)
    # javac of the JDK whose headers and libjvm were found, not whichever is first on PATH.
    get_filename_component(LUNCHBOX_JDK "${JAVA_INCLUDE_PATH}" DIRECTORY)
    find_program(LUNCHBOX_JAVAC javac HINTS "${LUNCHBOX_JDK}/bin" NO_DEFAULT_PATH)
    if(LUNCHBOX_JAVAC)
      set(LUNCHBOX_TEST_JVM ON)
    else()
      message(STATUS "Java bridge: no javac in ${LUNCHBOX_JDK}/bin, the JVM tests will skip")
    endif()
  else()
    message(STATUS "Java bridge: no JDK found, the bridge has no VM and the JVM tests will skip")
  endif()
endif()

function(lunchbox_use_jni target)
  if(NOT LUNCHBOX_JNI)
    return()
  endif()
  target_compile_definitions(${target} PUBLIC LUNCHBOX_HAS_JNI)
  if(NOT ANDROID)
    target_link_libraries(${target} PUBLIC JNI::JNI)
  endif()
endfunction()

if(LUNCHBOX_TEST_JVM)
  file(GLOB_RECURSE LUNCHBOX_JAVA_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/java/*.java)
  set(LUNCHBOX_JAVA_CLASSES ${CMAKE_BINARY_DIR}/java-classes)
  set(LUNCHBOX_JAVA_STAMP ${CMAKE_BINARY_DIR}/java-classes.stamp)
  add_custom_command(
    OUTPUT ${LUNCHBOX_JAVA_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LUNCHBOX_JAVA_CLASSES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUNCHBOX_JAVA_CLASSES}
    COMMAND ${LUNCHBOX_JAVAC} -encoding UTF-8 -Xlint:all -Werror -d ${LUNCHBOX_JAVA_CLASSES} ${LUNCHBOX_JAVA_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${LUNCHBOX_JAVA_STAMP}
    DEPENDS ${LUNCHBOX_JAVA_SOURCES}
    COMMENT "Compiling the stand-in Android classes"
    VERBATIM)
  add_custom_target(java_stand_ins DEPENDS ${LUNCHBOX_JAVA_STAMP})
endif()

function(lunchbox_use_test_jvm target)
  if(NOT LUNCHBOX_TEST_JVM)
    return()
  endif()
  target_link_libraries(${target} PRIVATE JNI::JVM)
  target_compile_definitions(${target} PRIVATE
    LUNCHBOX_TEST_JVM LUNCHBOX_TEST_JAVA_CLASSES="${LUNCHBOX_JAVA_CLASSES}")
  add_dependencies(${target} java_stand_ins)
endfunction()
