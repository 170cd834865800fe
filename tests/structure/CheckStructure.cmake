cmake_minimum_required(VERSION 3.25)
# Checks of the source tree's shape, run with -DSOURCE_DIR=<the src folder>
# and -DCHECK=<which>:
#   layers:  every include of a folder's sources reaches only the folders the
#            layer table allows it, and the folders that must build without
#            Qt include none of it;
#   enabled: a control's enabled state is set only by the window's one table
#            of control states.

# folder: the folders its sources may include from (itself always).
set(allowed_media "")
set(allowed_settings "")
set(allowed_platform "")
set(allowed_about "platform")
set(allowed_video "platform;settings;media")
set(allowed_export "video;platform;media")
set(allowed_app "about;video;export;platform;settings;media")
set(allowed_cli "media")
set(folders media settings platform about video export app cli)
# Plain C++: the command line and the engine run where no Qt is installed.
set(without_qt media settings cli)

set(faults "")
if(CHECK STREQUAL "enabled")
  file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
  foreach(source IN LISTS sources)
    if(source MATCHES "/app/ControlStateTable\\.cpp$")
      continue()
    endif()
    file(STRINGS ${source} calls REGEX "set(En|Dis)abled[ \t]*\\(")
    foreach(line IN LISTS calls)
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      list(APPEND faults "${name}: ${line}")
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Enabled states set outside the table of control states:\n  ${text}")
  endif()
  return()
endif()

foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL folder AND target IN_LIST folders AND NOT target IN_LIST allowed_${folder})
          file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
          list(APPEND faults "${name}: ${line} (${folder} may include ${allowed_${folder}})")
        endif()
      elseif(folder IN_LIST without_qt AND line MATCHES "#[ \t]*include[ \t]*<Q")
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        list(APPEND faults "${name}: ${line} (${folder} builds without Qt)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
