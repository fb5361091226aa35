# Checks the packages cpack makes: the .deb is installed with dpkg into a scratch root and its
# programs run from there; the .tar.gz holds the same files.
# Arguments: -DWORK=<scratch folder> -DPROGRAMS=<program;...> -DVERSION=<version>
#            and either -DBUILD_DIR=<build tree> -DCPACK=<cpack> to make the packages first,
#            or -DPACKAGE_DIR=<folder with the packages>; -DREQUIRE_PAGE=ON when the
#            playground page must be in them.
cmake_minimum_required(VERSION 3.25)

# check(<if() condition...> MESSAGE <text>)
function(check)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "MESSAGE" "")
  if(NOT (${arg_UNPARSED_ARGUMENTS}))
    message(FATAL_ERROR "${arg_MESSAGE}")
  endif()
endfunction()

# run(<output variable> <command...>): the command's standard output; it must succeed.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text
                  ERROR_VARIABLE errors)
  check(status EQUAL 0 MESSAGE "${ARGN} failed (${status}):\n${text}${errors}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(tool IN ITEMS dpkg dpkg-deb dpkg-shlibdeps)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool} AND REQUIRE_PAGE)
    message(FATAL_ERROR "no ${tool}: the packages cannot be checked")
  elseif(NOT found_${tool})
    message(STATUS "no ${tool}: the packages are not checked")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(NOT PACKAGE_DIR)
  set(PACKAGE_DIR "${WORK}/packages")
  run(ignored "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${PACKAGE_DIR}")
endif()
file(GLOB deb "${PACKAGE_DIR}/nimtor_${VERSION}_*.deb")
file(GLOB tgz "${PACKAGE_DIR}/nimtor-${VERSION}-*.tar.gz")
list(LENGTH deb debs)
list(LENGTH tgz tgzs)
check(debs EQUAL 1 AND tgzs EQUAL 1
      MESSAGE "expected one .deb and one .tar.gz of ${VERSION} in ${PACKAGE_DIR}: ${deb} ${tgz}")

run(control dpkg-deb --field "${deb}" Package Version)
check(control STREQUAL "Package: nimtor\nVersion: ${VERSION}\n" MESSAGE "control fields:\n${control}")

# What the .deb holds: the files, without the folders.
run(listing dpkg-deb --contents "${deb}")
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" files "${listing}")
list(TRANSFORM files REPLACE "^\\./usr/(.*)\n$" "\\1")
list(SORT files)
set(expected share/doc/nimtor/README.md share/doc/nimtor/docs/engine.md
             share/doc/nimtor/docs/files.md share/doc/nimtor/docs/language.md
             share/doc/nimtor/examples/chaser.src share/doc/nimtor/editors/vim/compiler/nimtor.vim
             share/doc/nimtor/editors/vscode/package.json)
foreach(program IN LISTS PROGRAMS)
  list(APPEND expected bin/${program} share/man/man1/${program}.1)
endforeach()
if(REQUIRE_PAGE)
  list(APPEND expected share/nimtor/playground.html)
endif()
foreach(file IN LISTS expected)
  check(file IN_LIST files MESSAGE "the .deb has no /usr/${file}:\n${listing}")
endforeach()

# The archive holds the same files under one top folder.
run(archive "${CMAKE_COMMAND}" -E tar tzf "${tgz}")
string(REGEX MATCHALL "[^\n]*[^/\n]\n" archived "${archive}")
list(TRANSFORM archived REPLACE "^[^/]+/(.*)\n$" "\\1")
list(SORT archived)
check(archived STREQUAL files MESSAGE "the .tar.gz holds\n${archived}\nthe .deb\n${files}")

# dpkg -i into a root of its own, as on a machine; the dependencies are the host's own.
set(root "${WORK}/root")
file(MAKE_DIRECTORY "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates")
file(TOUCH "${root}/var/lib/dpkg/status")
run(ignored dpkg "--root=${root}" --force-depends --force-not-root --log=/dev/null -i "${deb}")
run(status dpkg "--root=${root}" --status nimtor)
string(FIND "${status}" "Status: install ok installed" at)
check(NOT at EQUAL -1 MESSAGE "dpkg does not count nimtor installed:\n${status}")
foreach(program IN LISTS PROGRAMS)
  run(version "${root}/usr/bin/${program}" -V)
  check(version STREQUAL "${program} ${VERSION}\n" MESSAGE "${program} -V printed: ${version}")
endforeach()
run(events "${root}/usr/bin/nimtor-sim" --events - "${root}/usr/share/doc/nimtor/examples/blink.src")
check(events STREQUAL "tick,engine,event,address\n10240,1,end,06\n"
      MESSAGE "the installed nimtor-sim ran the installed blink.src to:\n${events}")
