# Writes the service worker (DIR/sw.js) from TEMPLATE, its cache named by VERSION and a hash of
# the built files, so that every new build replaces the cache of the one before.
set(hashes "")
foreach(f index.html lunchbox.js lunchbox.wasm lunchbox.data manifest.webmanifest)
  file(MD5 "${DIR}/${f}" h)
  string(APPEND hashes "${h}")
endforeach()
string(MD5 build "${hashes}")
string(SUBSTRING "${build}" 0 12 build)
set(LUNCHBOX_WEB_BUILD "${VERSION}-${build}")
configure_file("${TEMPLATE}" "${DIR}/sw.js" @ONLY)
