# The release MSI installed, run and removed in a Wine prefix of its own.
add_e2e_test(e2e_install_test install_test.cpp)
target_compile_definitions(e2e_install_test PRIVATE
                           VYR_PACKAGE_DIR="${CMAKE_BINARY_DIR}/../package/dist")
