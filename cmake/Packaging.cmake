# What an installed copy carries beside the program, and `make deb`: the Debian changelog and
# machine-readable copyright file, the AppStream metainfo, the bash completion, the compressed
# manual page, and CPack's DEB generator over `make install`'s files.

# The project publishes no web address yet: this placeholder names the AppStream component
# and its developer (its reversed form), the home page and the place of the metainfo's
# screenshots. Set it before a release.
set(BLUEFERN_DOMAIN "bluefern.example.org" CACHE STRING
    "The project's web domain: AppStream id and screenshot addresses")
string(REPLACE "." ";" domain_parts "${BLUEFERN_DOMAIN}")
list(REVERSE domain_parts)
list(JOIN domain_parts "." BLUEFERN_APPSTREAM_ID)
set(BLUEFERN_DEVELOPER_ID "${BLUEFERN_APPSTREAM_ID}")
if(NOT BLUEFERN_APPSTREAM_ID MATCHES "\\.bluefern$")
  string(APPEND BLUEFERN_APPSTREAM_ID ".bluefern")
endif()
set(BLUEFERN_SCREENSHOTS_URL "https://${BLUEFERN_DOMAIN}/screenshots")

# doc/changelog (Debian's format) is the one record of releases: its newest entry gives the
# release date for the metainfo and the package's maintainer, and must be this version.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/doc/changelog ${CMAKE_SOURCE_DIR}/LICENSE
             ${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-Uni2-VGA16.txt
             ${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-Uni2-VGA8.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog changelog_heads REGEX "^bluefern \\(")
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog changelog_trailers REGEX "^ -- ")
list(GET changelog_heads 0 newest_head)
list(GET changelog_trailers 0 newest_trailer)
string(REGEX MATCH "^bluefern \\(([^)]+)\\)" _ "${newest_head}")
set(BLUEFERN_RELEASE_VERSION "${CMAKE_MATCH_1}")
if(NOT BLUEFERN_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "doc/changelog's newest entry is for ${BLUEFERN_RELEASE_VERSION}, the "
          "project is ${PROJECT_VERSION} (CMakeLists.txt): add an entry for ${PROJECT_VERSION} "
          "at the top of doc/changelog")
endif()
if(NOT newest_trailer MATCHES
   "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "doc/changelog: the newest entry's last line is not "
          "' -- NAME <EMAIL>  Www, DD Mmm YYYY HH:MM:SS +ZZZZ': ${newest_trailer}")
endif()
set(BLUEFERN_MAINTAINER "${CMAKE_MATCH_1}")
set(day "${CMAKE_MATCH_2}")
set(month_name "${CMAKE_MATCH_3}")
set(year "${CMAKE_MATCH_4}")
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND month_names "${month_name}" month)
if(month LESS 0)
  message(FATAL_ERROR "doc/changelog: no month ${month_name} in: ${newest_trailer}")
endif()
math(EXPR month "${month} + 1")
math(EXPR day "${day}")
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
set(BLUEFERN_RELEASE_DATE "${year}-${month}-${day}")

# A licence text as the body of a copyright file's License paragraph: every line indented by
# one blank, empty lines written " .".
function(bluefern_copyright_text file variable)
  file(READ ${file} text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(before "")
  while(NOT before STREQUAL text)
    set(before "${text}")
    string(REGEX REPLACE "\n[ \t]*\n" "\n .\n" text "${text}")
  endwhile()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
bluefern_copyright_text(${CMAKE_SOURCE_DIR}/LICENSE BLUEFERN_LICENSE_EXPAT)
bluefern_copyright_text(${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-Uni2-VGA16.txt
                        BLUEFERN_LICENSE_UVGA16)
bluefern_copyright_text(${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-Uni2-VGA8.txt
                        BLUEFERN_LICENSE_PUBLIC_DOMAIN)
set(package_files ${CMAKE_BINARY_DIR}/package)
configure_file(assets/copyright.in ${package_files}/copyright @ONLY)
set(BLUEFERN_METAINFO ${package_files}/${BLUEFERN_APPSTREAM_ID}.metainfo.xml)
configure_file(assets/bluefern.metainfo.xml.in ${BLUEFERN_METAINFO} @ONLY)

# Compressed as Debian wants them: the most, with no name or time stamp in the header.
foreach(source doc/changelog doc/bluefern.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${package_files}/${name}.gz
                     COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${source} > ${package_files}/${name}.gz
                     DEPENDS ${source})
  list(APPEND compressed ${package_files}/${name}.gz)
endforeach()

add_executable(bluefern_make_bash_completion src/make_bash_completion.cpp)
target_link_libraries(bluefern_make_bash_completion PRIVATE bluefern_core)
set(BLUEFERN_BASH_COMPLETION ${package_files}/bluefern.bash)
add_custom_command(OUTPUT ${BLUEFERN_BASH_COMPLETION}
                   COMMAND bluefern_make_bash_completion ${BLUEFERN_BASH_COMPLETION}
                   DEPENDS bluefern_make_bash_completion)
add_custom_target(bluefern_package_files ALL DEPENDS ${compressed} ${BLUEFERN_BASH_COMPLETION})

install(FILES ${package_files}/bluefern.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_files}/changelog.gz ${package_files}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${BLUEFERN_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BLUEFERN_BASH_COMPLETION} RENAME bluefern
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# make deb: the same files under /usr, the dependencies read from the binaries by
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bluefern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phone book and modem dialer")
set(CPACK_PACKAGE_DESCRIPTION
    "bluefern keeps names, addresses and telephone numbers in a phone book and dials\n"
    "them through a Hayes-command modem on a serial port (or a mobile phone bound\n"
    "over Bluetooth). It draws its own 640 x 480, 16-colour screen in a window, in\n"
    "a text terminal (over SSH too, with images where the terminal shows them), or\n"
    "headless for scripted runs. Entries are found by any text they contain,\n"
    "sorted, printed as lists or mailing labels, and imported from or exported to\n"
    "vCard and CSV files. It handles tel: links from the desktop.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BLUEFERN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
