# The text tests' golden values are those of the pinned host faces; any other font file fails
# here with the font's name instead of as a pixel difference.
set(dir /usr/share/fonts/truetype/liberation2)
set(pinned
  "LiberationSans-Regular.ttf|8d91388f1d3604b3b8ae0e3ee2d140e50cd6122f9214514f4aca772540a4076d"
  "LiberationSans-Bold.ttf|ba0e0dc3f7aca5b0afbc31e800531ee43be3aa79ae35b2ef1f6470a9547765c4")
foreach(entry ${pinned})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 want)
  if(NOT EXISTS ${dir}/${name})
    message(FATAL_ERROR "the text tests need the pinned font Liberation Sans 2.1.5 (fonts-liberation2 2.1.5-1): "
                        "${dir}/${name} is missing (run `make deps`)")
  endif()
  file(SHA256 ${dir}/${name} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the text tests need the pinned font Liberation Sans 2.1.5 (fonts-liberation2 2.1.5-1): "
                        "${dir}/${name} has SHA-256 ${got}, not ${want}")
  endif()
endforeach()
message(STATUS "pinned font Liberation Sans 2.1.5 found")
