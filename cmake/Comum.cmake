# Project-wide compile settings, in one INTERFACE target that every library links.
add_library(ativador_comum INTERFACE)
target_compile_features(ativador_comum INTERFACE cxx_std_20)
target_compile_options(ativador_comum INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Wshadow -Wold-style-cast -Wpedantic
  # Sources are UTF-8; the system's texts are single-byte Windows-1252.
  -finput-charset=UTF-8 -fexec-charset=CP1252)
if(ATIVADOR_WERROR)
  target_compile_options(ativador_comum INTERFACE -Werror)
endif()
target_include_directories(ativador_comum INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(ativador_comum INTERFACE
  ATIVADOR_VERSAO_MAJOR=${PROJECT_VERSION_MAJOR}
  ATIVADOR_VERSAO_MINOR=${PROJECT_VERSION_MINOR}
  ATIVADOR_VERSAO_RELEASE=${PROJECT_VERSION_PATCH}
  ATIVADOR_VERSAO_BUILD=${PROJECT_VERSION_TWEAK}
  QT_NO_KEYWORDS)

# ativador_biblioteca(NAME SOURCES... [LINKS ...]): the static library of one folder.
function(ativador_biblioteca nome)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${nome} STATIC ${A_SOURCES})
  target_link_libraries(${nome} PUBLIC ativador_comum ${A_LINKS})
endfunction()

# ATIVADOR_SANITIZERS: every target of the build (libraries, programs, tests, tools) with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the program. CI runs the whole test suite so (scripts/testar
# --sanitizers, in build-san).
option(ATIVADOR_SANITIZERS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ATIVADOR_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's own documentation: AddressSanitizer's instrumentation makes -Wmaybe-uninitialized report false
  # positives (here inside std::regex and std::function); the normal build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# format: clang-format -i over every C++ file of the tree; format-check: fails on a file that is not formatted.
add_custom_target(format
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/formatar
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Formatting the C++ sources"
  VERBATIM)
add_custom_target(format-check
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/formatar --verificar
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Checking the format of the C++ sources"
  VERBATIM)
