#pragma once
// Objects the program reaches through a global pointer (DmConexao, DmSeguranca, frmAtvPrincipal, ...), owned as
// the application object owns its components: created one after the other, each global pointed at its object, and
// freed in the reverse order of their creation, each global cleared just before its object goes (unless it names
// another object by then).
#include <memory>
#include <utility>
#include <vector>

class TObjetosGlobais {
  public:
    TObjetosGlobais() = default;
    ~TObjetosGlobais() { Liberar(); }
    TObjetosGlobais(const TObjetosGlobais&) = delete;
    TObjetosGlobais& operator=(const TObjetosGlobais&) = delete;

    // Creates a T from `argumentos` and points `global` at it; a constructor that raises leaves `global` as it was.
    template <class T, class... Argumentos> T& Criar(T*& global, Argumentos&&... argumentos)
    {
        m_itens.push_back(std::make_unique<Item<T>>(global, std::forward<Argumentos>(argumentos)...));
        T& objeto = static_cast<Item<T>&>(*m_itens.back()).objeto;
        global = &objeto;
        return objeto;
    }

    // Frees every object, the last one created first.
    void Liberar()
    {
        while (!m_itens.empty())
            m_itens.pop_back();
    }

  private:
    struct ItemGlobal {
        virtual ~ItemGlobal() = default;
    };
    template <class T> struct Item : ItemGlobal {
        template <class... Argumentos>
        explicit Item(T*& g, Argumentos&&... argumentos) : global(g), objeto(std::forward<Argumentos>(argumentos)...)
        {
        }
        ~Item() override
        {
            if (global == &objeto)
                global = nullptr;
        }
        T*& global;
        T objeto;
    };
    std::vector<std::unique_ptr<ItemGlobal>> m_itens;
};
