cmake_minimum_required(VERSION 3.25)
# Fails naming every include of a folder's sources that reaches a folder the
# layer table does not allow it, and every Qt include in the folders that
# must build without Qt. Run with -DSOURCE_DIR=<the src folder>.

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
