# Windows files (PE32 and PE32+ libraries and programs) with a version resource, built by the MinGW tool chain from a
# resource script, so that the version reader and the update are tested on files our own code did not write.
#
#   ativador_arquivo_windows(SAIDA file SCRIPT script.rc [BITS 32|64] [DEFINICOES -D...])
#       one file from one resource script (BITS 64 when not given);
#   ativador_arquivo_windows_versao(SAIDA file VERSAO a.b.c.d [SCRIPT script.rc] [BITS 32|64])
#       one file whose fixed version is a.b.c.d, from tests/workstation/data/versao.rc unless another script is given.
#
# The scripts take the version as V_MAJOR, V_MINOR, V_RELEASE and V_BUILD. Each call adds the file to the list in
# the variable ATIVADOR_ARQUIVOS_WINDOWS of the calling scope, for a custom target to depend on.
include_guard(GLOBAL)

find_program(ATIVADOR_WINDRES_64 x86_64-w64-mingw32-windres REQUIRED)
find_program(ATIVADOR_LD_64 x86_64-w64-mingw32-ld REQUIRED)
find_program(ATIVADOR_WINDRES_32 i686-w64-mingw32-windres REQUIRED)
find_program(ATIVADOR_LD_32 i686-w64-mingw32-ld REQUIRED)

cmake_path(SET rc_versao NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../tests/workstation/data/versao.rc")
set(ATIVADOR_RC_VERSAO ${rc_versao} CACHE INTERNAL "The resource script of a file with a given version")

function(ativador_arquivo_windows)
  cmake_parse_arguments(A "" "SAIDA;SCRIPT;BITS" "DEFINICOES" ${ARGN})
  if(NOT A_BITS)
    set(A_BITS 64)
  endif()
  # The resource object beside the other build files, never in the folder of the files made.
  string(MAKE_C_IDENTIFIER "${A_SAIDA}" identificador)
  set(pasta_objetos ${CMAKE_CURRENT_BINARY_DIR}/objetos-windows)
  file(MAKE_DIRECTORY ${pasta_objetos})
  set(objeto ${pasta_objetos}/${identificador}.o)
  cmake_path(GET A_SAIDA PARENT_PATH pasta_saida)
  file(MAKE_DIRECTORY ${pasta_saida})
  add_custom_command(OUTPUT ${A_SAIDA}
    COMMAND ${ATIVADOR_WINDRES_${A_BITS}} --preprocessor=cpp ${A_DEFINICOES} ${A_SCRIPT} -O coff -o ${objeto}
    COMMAND ${ATIVADOR_LD_${A_BITS}} --dll -e 0 -s -o ${A_SAIDA} ${objeto}
    DEPENDS ${A_SCRIPT}
    VERBATIM)
  set(ATIVADOR_ARQUIVOS_WINDOWS ${ATIVADOR_ARQUIVOS_WINDOWS} ${A_SAIDA} PARENT_SCOPE)
endfunction()

function(ativador_arquivo_windows_versao)
  cmake_parse_arguments(A "" "SAIDA;VERSAO;SCRIPT;BITS" "" ${ARGN})
  if(NOT A_SCRIPT)
    set(A_SCRIPT ${ATIVADOR_RC_VERSAO})
  endif()
  if(NOT A_BITS)
    set(A_BITS 64)
  endif()
  string(REPLACE "." ";" partes ${A_VERSAO})
  list(GET partes 0 major)
  list(GET partes 1 minor)
  list(GET partes 2 release)
  list(GET partes 3 build)
  ativador_arquivo_windows(SAIDA ${A_SAIDA} SCRIPT ${A_SCRIPT} BITS ${A_BITS}
    DEFINICOES -DV_MAJOR=${major} -DV_MINOR=${minor} -DV_RELEASE=${release} -DV_BUILD=${build})
  set(ATIVADOR_ARQUIVOS_WINDOWS ${ATIVADOR_ARQUIVOS_WINDOWS} PARENT_SCOPE)
endfunction()
