# Project-wide compile settings, in one INTERFACE target that every library links.
add_library(ativador_comum INTERFACE)
target_compile_features(ativador_comum INTERFACE cxx_std_20)
target_compile_options(ativador_comum INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor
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
