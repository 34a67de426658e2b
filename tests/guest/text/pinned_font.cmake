# The text tests' golden values are those of the pinned host faces; any other font file fails
# here with the font's name instead of as a pixel difference.
set(dir /usr/share/fonts/truetype/dejavu)
set(pinned
  "DejaVuSans.ttf|abdc775b21b1bc470d50c97e790d276f2054b7504e56e5bd3e64f48d68582322"
  "DejaVuSans-Bold.ttf|0d977336a6d5fba34eab8e3199eb218327161b5143749f802982c2bc34df0c96")
foreach(entry ${pinned})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 want)
  if(NOT EXISTS ${dir}/${name})
    message(FATAL_ERROR "the text tests need the pinned font DejaVu Sans 2.37 (fonts-dejavu-core 2.37-6): "
                        "${dir}/${name} is missing (run `make deps`)")
  endif()
  file(SHA256 ${dir}/${name} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the text tests need the pinned font DejaVu Sans 2.37 (fonts-dejavu-core 2.37-6): "
                        "${dir}/${name} has SHA-256 ${got}, not ${want}")
  endif()
endforeach()
message(STATUS "pinned font DejaVu Sans 2.37 found")
