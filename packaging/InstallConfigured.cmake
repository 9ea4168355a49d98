# Run at install time, when the prefix is known (cmake --install --prefix, or CPack's): the files
# that name installed paths are made for that prefix, manual pages and the changelog compressed
# as Debian wants them.
set(bin "${CMAKE_INSTALL_PREFIX}/bin")
set(VQ4_BIN_FULL_DIR "${bin}")
set(VQ4_SHARE_FULL_DIR "${CMAKE_INSTALL_PREFIX}/${VQ4_SHARE_DIR}")
string(RANDOM LENGTH 12 tag)
set(work "${VQ4_CONFIGURED_DIR}/${tag}")
file(MAKE_DIRECTORY "${work}")
file(READ "${VQ4_PACKAGING_DIR}/service-hardening.conf" VQ4_SERVICE_HARDENING)
string(STRIP "${VQ4_SERVICE_HARDENING}" VQ4_SERVICE_HARDENING)

function(vq4_gzip from to)
  execute_process(COMMAND gzip -9nc "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
endfunction()

foreach(page VQ4Yorn.6 vq4yorn-masterserver.8 vq4yorn-webhost.8)
  string(REGEX MATCH "[0-9]$" section "${page}")
  configure_file("${VQ4_PACKAGING_DIR}/${page}" "${work}/${page}" @ONLY)
  vq4_gzip("${work}/${page}" "${work}/${page}.gz")
  file(INSTALL "${work}/${page}.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man${section}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

foreach(unit vq4yorn-masterserver.service vq4yorn-webhost.service)
  configure_file("${VQ4_PACKAGING_DIR}/${unit}.in" "${work}/${unit}" @ONLY)
  file(INSTALL "${work}/${unit}" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

configure_file("${VQ4_PACKAGING_DIR}/changelog.in" "${work}/changelog" @ONLY)
vq4_gzip("${work}/changelog" "${work}/changelog.gz")
file(INSTALL "${work}/changelog.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/vq4yorn"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${work}")
