# The deployment settings the app's sources read, as compile definitions; the
# app's core library and the fuzz targets' copy of it take the same ones.
#
# Only the version and the answer limits are read from headers, so only they
# reach every source. The rest (addresses, hosts, phone numbers) are read by
# AppConfig alone and are set on its one source file: a build pointed at other
# addresses (the demo on another port) then recompiles that file and nothing
# else, and the compiler cache serves every other object.
function(orvanta_app_definitions target)
  target_compile_definitions(${target} PUBLIC
    ORVANTA_JSON_ANSWER_LIMIT_MB=${ORVANTA_JSON_ANSWER_LIMIT_MB}
    ORVANTA_FILE_ANSWER_LIMIT_MB=${ORVANTA_FILE_ANSWER_LIMIT_MB}
    ORVANTA_VERSION="${PROJECT_VERSION}"
    ORVANTA_BUILD_NUMBER="${ORVANTA_BUILD_NUMBER}")
  set(config_source ${PROJECT_SOURCE_DIR}/app/config/app_config.cpp)
  set_source_files_properties(${config_source} TARGET_DIRECTORY ${target} PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON
    COMPILE_DEFINITIONS
      "ORVANTA_API_BASE_PRIMARY=\"${ORVANTA_API_BASE_PRIMARY}\";ORVANTA_API_BASE_FALLBACK=\"${ORVANTA_API_BASE_FALLBACK}\";ORVANTA_SUPPORT_PHONE=\"${ORVANTA_SUPPORT_PHONE}\";ORVANTA_HELP_CENTRE_URL=\"${ORVANTA_HELP_CENTRE_URL}\";ORVANTA_TEST_OTP_CODE=\"${ORVANTA_TEST_OTP_CODE}\";ORVANTA_TELEGRAM_LINK_HOST=\"${ORVANTA_TELEGRAM_LINK_HOST}\";ORVANTA_BALE_LINK_HOST=\"${ORVANTA_BALE_LINK_HOST}\";ORVANTA_BALE_BUSINESS_PANEL_URL=\"${ORVANTA_BALE_BUSINESS_PANEL_URL}\";ORVANTA_TOROB_WEB_ORIGIN=\"${ORVANTA_TOROB_WEB_ORIGIN}\";ORVANTA_DIGIKALA_API_BASE=\"${ORVANTA_DIGIKALA_API_BASE}\";ORVANTA_TOROB_API_BASE=\"${ORVANTA_TOROB_API_BASE}\";ORVANTA_BASALAM_API_BASE=\"${ORVANTA_BASALAM_API_BASE}\";ORVANTA_BASALAM_WEB_ORIGIN=\"${ORVANTA_BASALAM_WEB_ORIGIN}\";ORVANTA_INSTAGRAM_WEB_DOMAIN=\"${ORVANTA_INSTAGRAM_WEB_DOMAIN}\";ORVANTA_INSTAGRAM_WEB_ORIGIN=\"${ORVANTA_INSTAGRAM_WEB_ORIGIN}\";ORVANTA_INSTAGRAM_APP_ID=\"${ORVANTA_INSTAGRAM_APP_ID}\"")
endfunction()
