# Warnings are errors in our own code; Qt's and the system's headers come in as system
# includes through their imported targets, so they stay out of it.
add_library(orv_build_options INTERFACE)
target_compile_options(orv_build_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
target_compile_definitions(orv_build_options INTERFACE QT_NO_FOREACH)

if(ORV_SANITIZE)
  set(ORV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer)
  target_compile_options(orv_build_options INTERFACE ${ORV_SANITIZER_FLAGS})
  target_link_options(orv_build_options INTERFACE ${ORV_SANITIZER_FLAGS})
endif()

# Coverage feedback for libFuzzer in every library the fuzz programs link; the programs
# themselves add the fuzzer's main.
if(ORV_FUZZ)
  target_compile_options(orv_build_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(ORV_TSAN)
  if(ORV_SANITIZE)
    message(FATAL_ERROR "ORV_TSAN and ORV_SANITIZE exclude each other")
  endif()
  set(ORV_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(orv_build_options INTERFACE ${ORV_TSAN_FLAGS})
  target_link_options(orv_build_options INTERFACE ${ORV_TSAN_FLAGS})
endif()
