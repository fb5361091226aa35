# Installs a build into a scratch prefix, then runs the installed programs from there:
# what a user gets from `cmake --install` must work without the build tree.
# Arguments: -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> [-DCONFIG=<config>]
#            [-DEXE_SUFFIX=<.exe>]
cmake_minimum_required(VERSION 3.25)

# check(<if() condition...> MESSAGE <text>)
function(check)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "MESSAGE" "")
  if(NOT (${arg_UNPARSED_ARGUMENTS}))
    message(FATAL_ERROR "${arg_MESSAGE}")
  endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                        ${config_args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
check(status EQUAL 0 MESSAGE "cmake --install failed (${status}):\n${out}")

set(nimtor "${PREFIX}/bin/nimtor${EXE_SUFFIX}")
set(dis "${PREFIX}/bin/nimtor-dis${EXE_SUFFIX}")
set(sim "${PREFIX}/bin/nimtor-sim${EXE_SUFFIX}")
set(compose "${PREFIX}/bin/nimtor-compose${EXE_SUFFIX}")
foreach(installed IN ITEMS "${nimtor}" "${dis}" "${sim}" "${compose}" "${PREFIX}/share/man/man1/nimtor.1"
                           "${PREFIX}/share/man/man1/nimtor-dis.1"
                           "${PREFIX}/share/man/man1/nimtor-sim.1"
                           "${PREFIX}/share/man/man1/nimtor-compose.1"
                           "${PREFIX}/share/doc/nimtor/docs/engine.md"
                           "${PREFIX}/share/doc/nimtor/docs/compose.md"
                           "${PREFIX}/share/doc/nimtor/docs/chaser.svg"
                           "${PREFIX}/share/doc/nimtor/docs/heartbeat.svg"
                           "${PREFIX}/share/doc/nimtor/examples/heartbeat.light")
  check(EXISTS "${installed}" MESSAGE "not installed: ${installed}")
endforeach()
file(READ "${PREFIX}/share/man/man1/nimtor.1" page)
string(FIND "${page}" ".TH NIMTOR 1" at)
check(at EQUAL 0 MESSAGE "share/man/man1/nimtor.1 is not the nimtor manual page")
# The folder the page sends a reader to holds the documents it names.
string(REGEX MATCH "installed with the program in\n\\.IR? ([^ \n]+)" named "${page}")
check(named MESSAGE "nimtor.1 does not say where the documents are installed")
set(docs_named "${CMAKE_MATCH_1}")
foreach(doc IN ITEMS language.md files.md)
  check(EXISTS "${PREFIX}/${docs_named}/${doc}"
        MESSAGE "nimtor.1 names ${docs_named} for the documents, which holds no ${doc}")
endforeach()

# A small program through the installed assembler.
set(work "${PREFIX}/work")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/prog.src"
     ".segment main\nloop:   set_pwm 255\n        wait 0.25\n        branch 3, loop\n        end\n")
execute_process(COMMAND "${nimtor}" prog.src WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE errors)
set(expected "KX9016 Glimra compiler v.0.8\nsource file prog.src\noutput code file prog.hex\n")
string(APPEND expected "Free memory: 92\nErrors: 0\n")
check(status EQUAL 0 MESSAGE "installed nimtor exited with ${status}:\n${console}${errors}")
check(console STREQUAL expected MESSAGE "installed nimtor printed:\n${console}\nexpected:\n${expected}")
file(READ "${work}/prog.hex" hex)
string(FIND "${hex}" "40 FF 60 00 A1 80 C0 00 00 00 00 00 00 00 00 00 \n" at)
check(at EQUAL 0 MESSAGE "prog.hex does not start with the program's words:\n${hex}")
# 12 rows of 48 characters and "@ 00 main", each line ending in CR LF (which file(READ)
# does not show).
file(SIZE "${work}/prog.hex" size)
check(size EQUAL 611 MESSAGE "prog.hex has ${size} bytes, not 611")
foreach(kind IN ITEMS lst bin)
  check(EXISTS "${work}/prog.${kind}" MESSAGE "installed nimtor wrote no prog.${kind}")
endforeach()

# The installed disassembler turns that object file back into the same program.
execute_process(COMMAND "${dis}" prog.hex WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE program ERROR_VARIABLE errors)
check(status EQUAL 0 MESSAGE "installed nimtor-dis exited with ${status}: ${errors}")
foreach(line IN ITEMS ".segment main" "set_pwm 255" "wait 0.25" "branch 3, L00" "end")
  string(FIND "${program}" "${line}" at)
  check(NOT at EQUAL -1 MESSAGE "nimtor-dis output lacks '${line}':\n${program}")
endforeach()
file(WRITE "${work}/back.src" "${program}")
execute_process(COMMAND "${nimtor}" back.src WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE console)
file(READ "${work}/back.hex" back)
check(status EQUAL 0 AND back STREQUAL hex MESSAGE "the disassembly does not assemble back:\n${console}")

execute_process(COMMAND "${dis}" WORKING_DIRECTORY "${work}" RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_QUIET)
check(status EQUAL 2 MESSAGE "installed nimtor-dis without a file exited with ${status}, not 2")

# The installed simulator runs that object file: four times 512 ticks on, then the end.
execute_process(COMMAND "${sim}" --events - prog.hex WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE events ERROR_VARIABLE errors)
set(expected "tick,engine,event,address\n2048,1,end,03\n")
check(status EQUAL 0 AND events STREQUAL expected
      MESSAGE "installed nimtor-sim exited with ${status}:\n${events}${errors}\nexpected:\n${expected}")
file(READ "${PREFIX}/share/man/man1/nimtor-sim.1" page)
string(FIND "${page}" ".TH NIMTOR-SIM 1" at)
check(at EQUAL 0 MESSAGE "share/man/man1/nimtor-sim.1 is not the nimtor-sim manual page")

# The installed composer turns the installed heartbeat into a program the installed assembler
# takes without a warning.
file(COPY "${PREFIX}/share/doc/nimtor/examples/heartbeat.light" DESTINATION "${work}")
execute_process(COMMAND "${compose}" -q heartbeat.light WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE errors)
string(LENGTH "${console}${errors}" printed)
check(status EQUAL 0 AND printed EQUAL 0 MESSAGE "installed nimtor-compose exited with ${status}:\n${console}${errors}")
execute_process(COMMAND "${nimtor}" -q heartbeat.src WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE errors)
string(LENGTH "${errors}" warned)
check(status EQUAL 0 AND warned EQUAL 0 MESSAGE "the composed heartbeat does not assemble cleanly:\n${console}${errors}")
file(READ "${PREFIX}/share/man/man1/nimtor-compose.1" page)
string(FIND "${page}" ".TH NIMTOR-COMPOSE 1" at)
check(at EQUAL 0 MESSAGE "share/man/man1/nimtor-compose.1 is not the nimtor-compose manual page")

# The installed documents: every link between them leads to an installed file.
set(docdir "${PREFIX}/share/doc/nimtor")
file(GLOB_RECURSE documents "${docdir}/*.md")
list(LENGTH documents count)
check(count GREATER 2 MESSAGE "the documents are not installed in ${docdir}")
foreach(document IN LISTS documents)
  file(READ "${document}" text)
  # Brackets and semicolons would change how CMake splits the list of links.
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REGEX MATCHALL ">\\([^) \n]+\\)" links "${text}")
  get_filename_component(here "${document}" DIRECTORY)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^>\\(([^)#]*).*$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    check(EXISTS "${here}/${target}"
          MESSAGE "${document} links to ${target}, which is not installed beside it")
  endforeach()
endforeach()
