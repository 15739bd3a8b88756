#pragma once
// Recording double for tests: keeps every box shown and answers from a queue (default button when empty).
#include <deque>
#include <vector>

#include "platform/Mensagens.h"

class MensagensGravadas : public IMensagens {
  public:
    MensagensGravadas();           // installs itself
    ~MensagensGravadas() override; // restores the text mode

    RespostaMensagem Mostrar(const CaixaMensagem& caixa) override;
    void ProximaResposta(RespostaMensagem resposta) { m_respostas.push_back(resposta); }

    std::vector<CaixaMensagem> caixas;

  private:
    std::deque<RespostaMensagem> m_respostas;
};
