# Session credential (Secret Service), autostart entry and registry stand-in.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
    target_link_libraries(velmora_core PRIVATE PkgConfig::LIBSECRET)
endif()

# The credential suite needs a session bus and a keyring of its own, so it is a program apart that
# a script runs; registered once the tests folder has been read.
function(velmora_session_suite)
    if(NOT VELMORA_BUILD_TESTS OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()
    find_package(GTest REQUIRED)
    set(folder "${CMAKE_SOURCE_DIR}/tests/host/platform/linux")
    add_executable(velmora_secret_service_suite "${folder}/secret_service_suite.cpp")
    target_link_libraries(velmora_secret_service_suite PRIVATE velmora_core velmora_warnings GTest::gtest_main)
    foreach(mode IN ITEMS service none)
        add_test(NAME "credential_store.${mode}"
            COMMAND "${folder}/run_secret_service_suite.sh" "$<TARGET_FILE:velmora_secret_service_suite>" "${mode}")
        set_tests_properties("credential_store.${mode}" PROPERTIES TIMEOUT 60)
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL velmora_session_suite)
