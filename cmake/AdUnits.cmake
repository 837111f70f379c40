# Ad-unit ids: one build setting, compiled in (build/generated/AdUnits.h).
#
#   LUNCHBOX_AD_UNITS       a JSON file with the ids per platform (config/ad-units.example.json
#                           shows the form); empty: the built-in test ids below
#   LUNCHBOX_RELEASE_ADS    a release build: refuse test ids at configure time
#   LUNCHBOX_KEEP_TEST_ADS  let a release build or an install keep the test ids
#
# Each id is 16 lowercase hexadecimal characters or empty (that kind of ad is off). A build on
# test ids says so in its log at start-up, and `cmake --install` refuses it unless told to keep
# test ads.

set(LUNCHBOX_AD_UNITS "" CACHE FILEPATH "JSON file with the ad-unit ids per platform; empty: the built-in test ids")
option(LUNCHBOX_RELEASE_ADS "A release build: refuse the built-in test ad-unit ids" OFF)
option(LUNCHBOX_KEEP_TEST_ADS "Let a release build or an install keep the test ad-unit ids" OFF)

# The built-in test ids (invented; no mediation account issued them).
set(_ad_kinds banner interstitial rewarded app-open mrec)
set(_ad_test_banner 3f9c2a7d1b6e4058)
set(_ad_test_interstitial b84f2e6a91c0d357)
set(_ad_test_rewarded 5d0a9e3c7f1b2648)
set(_ad_test_app-open "")
set(_ad_test_mrec "")

if(ANDROID)
  set(LUNCHBOX_AD_PLATFORM android)
elseif(IOS)
  set(LUNCHBOX_AD_PLATFORM ios)
elseif(EMSCRIPTEN)
  set(LUNCHBOX_AD_PLATFORM web)
else()
  set(LUNCHBOX_AD_PLATFORM desktop)
endif()

if(LUNCHBOX_AD_UNITS)
  if(NOT EXISTS "${LUNCHBOX_AD_UNITS}")
    message(FATAL_ERROR "LUNCHBOX_AD_UNITS: no file ${LUNCHBOX_AD_UNITS}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${LUNCHBOX_AD_UNITS}")
  file(READ "${LUNCHBOX_AD_UNITS}" _ad_json)
  foreach(kind IN LISTS _ad_kinds)
    string(JSON _id ERROR_VARIABLE _err GET "${_ad_json}" ${LUNCHBOX_AD_PLATFORM} ${kind})
    if(_err)
      message(FATAL_ERROR "LUNCHBOX_AD_UNITS: ${LUNCHBOX_AD_UNITS} has no \"${kind}\" for ${LUNCHBOX_AD_PLATFORM} (\"\" switches it off): ${_err}")
    endif()
    set(_ad_${kind} "${_id}")
  endforeach()
else()
  foreach(kind IN LISTS _ad_kinds)
    set(_ad_${kind} "${_ad_test_${kind}}")
  endforeach()
endif()

set(LUNCHBOX_AD_UNITS_TEST 0)
foreach(kind IN LISTS _ad_kinds)
  set(_id "${_ad_${kind}}")
  if(NOT _id STREQUAL "" AND NOT _id MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "LUNCHBOX_AD_UNITS: the ${kind} id \"${_id}\" is not 16 lowercase hexadecimal characters")
  endif()
  string(LENGTH "${_id}" _len)
  if(NOT _id STREQUAL "" AND NOT _len EQUAL 16)
    message(FATAL_ERROR "LUNCHBOX_AD_UNITS: the ${kind} id \"${_id}\" is not 16 lowercase hexadecimal characters")
  endif()
  foreach(test IN LISTS _ad_kinds)
    if(NOT _id STREQUAL "" AND _id STREQUAL "${_ad_test_${test}}")
      set(LUNCHBOX_AD_UNITS_TEST 1)
    endif()
  endforeach()
endforeach()

set(AD_UNIT_BANNER "${_ad_banner}")
set(AD_UNIT_INTERSTITIAL "${_ad_interstitial}")
set(AD_UNIT_REWARDED "${_ad_rewarded}")
set(AD_UNIT_APP_OPEN "${_ad_app-open}")
set(AD_UNIT_MREC "${_ad_mrec}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/AdUnits.h.in ${CMAKE_BINARY_DIR}/generated/AdUnits.h @ONLY)

if(LUNCHBOX_AD_UNITS_TEST)
  if(LUNCHBOX_RELEASE_ADS AND NOT LUNCHBOX_KEEP_TEST_ADS)
    message(FATAL_ERROR "LUNCHBOX_RELEASE_ADS: the ad-unit ids are the built-in test ids; give the account's "
                        "ids with -DLUNCHBOX_AD_UNITS=<file>, or keep test ads with -DLUNCHBOX_KEEP_TEST_ADS=ON")
  endif()
  message(STATUS "Ads: built-in test ad-unit ids (${LUNCHBOX_AD_PLATFORM})")
  if(NOT LUNCHBOX_KEEP_TEST_ADS)
    # First of the install rules: nothing is installed from a build on test ids.
    install(CODE "message(FATAL_ERROR \"This build uses the built-in test ad-unit ids; reconfigure with -DLUNCHBOX_AD_UNITS=<file>, or with -DLUNCHBOX_KEEP_TEST_ADS=ON to install it with test ads\")")
  endif()
else()
  message(STATUS "Ads: ad-unit ids from ${LUNCHBOX_AD_UNITS} (${LUNCHBOX_AD_PLATFORM})")
endif()
