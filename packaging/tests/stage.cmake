# Installs what the packaging folder installs into CMAKE_INSTALL_PREFIX (under DESTDIR when that
# is set) and writes the list of installed files to MANIFEST, one a line, as `cmake --install`
# writes install_manifest.txt: no newline after the last name.
include("${INSTALL_SCRIPT}")
string(REPLACE ";" "\n" content "${CMAKE_INSTALL_MANIFEST_FILES}")
file(WRITE "${MANIFEST}" "${content}")
