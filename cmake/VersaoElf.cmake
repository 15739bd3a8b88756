# ativador_versao_elf(TARGET): gives an executable of ours the fixed file information (the project version,
# ATIVADOR_VERSAO_*) in an ELF note, where LerVersaoArquivo finds it as it finds a Windows version resource.
function(ativador_versao_elf alvo)
  target_sources(${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/workstation/NotaVersao.cpp)
endfunction()
