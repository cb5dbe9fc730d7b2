# Runs at install time (see the top-level install rules): fills in the manual pages with the
# data folder under the prefix being installed into, and compresses them and the changelog the
# way Debian expects (gzip -9n: no name or time stamp, so the bytes repeat).
set(DATA_DIR "${CMAKE_INSTALL_PREFIX}/${DENDRIX_DATA_DESTINATION}")
file(MAKE_DIRECTORY "${DENDRIX_WORK_DIR}")

function(dendrix_gzip source name destination)
  set(target "${DENDRIX_WORK_DIR}/${name}")
  if(source MATCHES "\\.in$")
    configure_file("${source}" "${target}" @ONLY)
  else()
    configure_file("${source}" "${target}" COPYONLY)
  endif()
  execute_process(COMMAND gzip -9nf "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${target}")
  endif()
  file(INSTALL "${target}.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

dendrix_gzip("${DENDRIX_SOURCE_DIR}/man/dendrix.1.in" dendrix.1 "${DENDRIX_MAN_DESTINATION}")
dendrix_gzip("${DENDRIX_SOURCE_DIR}/man/dendrix-cli.1.in" dendrix-cli.1 "${DENDRIX_MAN_DESTINATION}")
dendrix_gzip("${DENDRIX_SOURCE_DIR}/package/changelog" changelog "${DENDRIX_DOC_DESTINATION}")
file(INSTALL "${DENDRIX_SOURCE_DIR}/package/copyright" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DENDRIX_DOC_DESTINATION}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
