#pragma once
// An event slot of a component: empty, or the handler assigned to it. It holds the handler behind a pointer, so
// that the many slots of a dataset, a field or a provider cost one word each while nothing is assigned to them
// (the data modules declare hundreds of datasets, and few of their slots are ever set). Otherwise it behaves as
// a std::function: assigning a callable or nullptr, testing it, calling it (an empty slot raises
// std::bad_function_call), copying it.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <class Assinatura> class TEvento;

template <class R, class... Args> class TEvento<R(Args...)> {
  public:
    using Funcao = std::function<R(Args...)>;

    TEvento() = default;
    TEvento(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvento> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_constructible_v<Funcao, F>>>
    TEvento(F&& f)
    {
        Funcao funcao(std::forward<F>(f));
        if (funcao)
            m_funcao = std::make_unique<Funcao>(std::move(funcao));
    }
    TEvento(const TEvento& outro) : m_funcao(outro.m_funcao ? std::make_unique<Funcao>(*outro.m_funcao) : nullptr) {}
    TEvento(TEvento&&) noexcept = default;
    TEvento& operator=(const TEvento& outro)
    {
        if (this != &outro)
            m_funcao = outro.m_funcao ? std::make_unique<Funcao>(*outro.m_funcao) : nullptr;
        return *this;
    }
    TEvento& operator=(TEvento&&) noexcept = default;

    explicit operator bool() const { return m_funcao != nullptr; }

    R operator()(Args... args) const
    {
        if (!m_funcao)
            throw std::bad_function_call();
        return (*m_funcao)(std::forward<Args>(args)...);
    }

  private:
    std::unique_ptr<Funcao> m_funcao;
};
