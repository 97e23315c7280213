# Delay-import libraries for the Windows build: a function of such a DLL is
# bound at its first call, and the DLL is loaded then, not when the program
# starts. The headless commands open no window, and under Wine loading the
# window DLLs at the start took more time than the whole tuning of a song.
#
# sorvane_delay_import(TARGET DLL...) makes TARGET an interface library that
# links the delay-import libraries of the DLLs (user32 -> user32.dll). Each
# is made from the toolchain's import library, so it lists every function
# that one does: a call the list lacked would quietly be bound at the start
# (tests/e2e/package_check.py looks at what the program loads at its start).
#
# Code that links TARGET calls these functions by name, not through the
# headers' dllimport pointers: the linker keeps a delay-import stub only
# where its name is called, and a pointer to a dropped stub is null.

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DNM=... -DIMPORT_LIB=... -DDLL=... -DDEF=... -P delay_import.cmake:
  # the module-definition file of IMPORT_LIB's functions.
  execute_process(COMMAND ${NM} -g --defined-only ${IMPORT_LIB} OUTPUT_VARIABLE symbols ERROR_QUIET
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]* I __imp__[^\n]*" imports "${symbols}")
  set(names "")
  foreach(line ${imports})
    string(REGEX REPLACE ".* I __imp__" "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  if(NOT names)
    message(FATAL_ERROR "no functions found in ${IMPORT_LIB}")
  endif()
  list(JOIN names "\n" body)
  file(WRITE ${DEF} "LIBRARY ${DLL}\nEXPORTS\n${body}\n")
  return()
endif()

function(sorvane_delay_import target)
  add_library(${target} INTERFACE)
  foreach(name ${ARGN})
    find_library(${name}_import_library NAMES lib${name}.a REQUIRED)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}_delay.def)
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${name}_delay.a)
    add_custom_command(
      OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DIMPORT_LIB=${${name}_import_library} -DDLL=${name}.dll
              -DDEF=${def} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      # -k: the DLL exports the names without their @ suffixes
      COMMAND ${CMAKE_DLLTOOL} -d ${def} -D ${name}.dll -k -y ${lib}
      DEPENDS ${${name}_import_library} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      VERBATIM)
    add_custom_target(${name}_delay_library DEPENDS ${lib})
    add_dependencies(${target} ${name}_delay_library)
    target_link_libraries(${target} INTERFACE ${lib})
  endforeach()
  target_link_libraries(${target} INTERFACE delayimp)
  target_compile_definitions(${target} INTERFACE WINUSERAPI= WINCOMMCTRLAPI= _GDI32_ _UXTHEME_)
endfunction()
