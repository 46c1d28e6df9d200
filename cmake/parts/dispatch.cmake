# The command dispatcher and the page bridge's envelope: the process token comes from OpenSSL's
# random generator (found by the root file).
target_link_libraries(velmora_core PRIVATE OpenSSL::Crypto)
