#!/usr/bin/python3
"""FTP server on 127.0.0.1 for the FTP client tests, built on pyftpdlib.

Serves a folder with one user. By default it behaves as a normal server; it also does, on demand,
what a normal server never does:
  --sem-size          SIZE is refused ("502 ...") for every file;
  --recusar-login     every login is refused ("530 Login recusado: conta bloqueada.");
  file "curto-*"      SIZE tells the real size, RETR sends only half of it and then "226";
  file "curto2-*"     the same for the first two RETR of the file (server-wide), whole afterwards;
  file "queda-*"      RETR sends part of the file, then both connections are reset (no reply);
  file "mudo-*"       RETR sends part of the file, then the server stops answering that session
                      without closing anything, as a peer that vanished;
  file "alterna-*"    RETR sends the file and a damaged copy of the same size in turn (one server-wide
                      count), as a server that is being tampered with;
  file "lento-*"      RETR sends 16 KiB every 50 ms (about 320 KiB/s);
  file "gotas-*"      RETR sends 2 bytes a second, never stopping;
  file "hostil-*"     RETR is refused with a reply that carries terminal control sequences (a window title, a
                      bell, a clear screen), as a hostile server would send them.
  --cortar-envio      every STOR receives 64 KiB, then both connections are reset (no reply), as an upload
                      cut by the network;
  --tls PASTA         explicit TLS required (AUTH TLS, protected data channel); the folder receives, made here,
                      a test CA (ca.pem), the server's certificate for 127.0.0.1 signed by it, and a CA that signed
                      nothing (outra-ca.pem).
The user may read, write, rename and delete in the folder.
With --arquivo-taxa, a RETR of a file without a fault of its own is sent at most at the number of bytes a second
that file holds when the transfer starts (no file, or 0: no limit): a test slows the downloads of a running server.

It listens on --porta (0 = a free port) and prints "PORTA <n>" on stdout once it accepts connections.
With --log, each connection, login and command (the password left out) is appended to that file,
one line each and flushed at once, so a test can read what the server saw.
"""
import argparse
import io
import os
import signal
import socket
import struct
import sys

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FileProducer, FTPHandler
from pyftpdlib.servers import FTPServer

# The refusal of a "hostil-*" file: ESC ] 0 ; title BEL sets a terminal's title, ESC [ 2 J clears its screen.
RESPOSTA_HOSTIL = "550 \x1b]0;Servidor hostil\x07\x1b[2JArquivo indisponivel."

# Bytes a faulty RETR sends before it misbehaves.
BYTES_ANTES_DA_FALHA = 256 * 1024


class Autorizador(DummyAuthorizer):
    recusar = False

    def validate_authentication(self, username, password, handler):
        if self.recusar:
            raise AuthenticationFailed("Login recusado: conta bloqueada.")
        return super().validate_authentication(username, password, handler)


# Bytes a cut STOR receives before the connections are reset.
BYTES_ANTES_DO_CORTE = 64 * 1024


class CanalDeDados(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if self.cmd_channel.cortar_envio and self.receive and self.tot_bytes_received >= BYTES_ANTES_DO_CORTE:
            self.cmd_channel.derrubar()

    # The base class reads through this alias of its own handle_read.
    handle_read_event = handle_read

    def use_sendfile(self):
        # The faults count the bytes sent, so those transfers go through send().
        if self.cmd_channel.falha or self.cmd_channel.ritmo or self.cmd_channel.taxa:
            return False
        return super().use_sendfile()

    def send(self, data):
        ritmo = self.cmd_channel.ritmo
        if ritmo:
            import time
            tamanho, pausa = ritmo
            time.sleep(pausa)
            return super().send(data[:tamanho])
        taxa = self.cmd_channel.taxa
        if taxa and not self.cmd_channel.falha:
            import time
            enviados = super().send(data)
            time.sleep(enviados / taxa)
            return enviados
        falha = self.cmd_channel.falha
        if falha and self.tot_bytes_sent >= BYTES_ANTES_DA_FALHA:
            if falha == "queda":
                self.cmd_channel.derrubar()
                return 0
            if falha == "mudo":
                self.cmd_channel.emudecer()
                return 0
        return super().send(data)


class Controle(FTPHandler):
    dtp_handler = CanalDeDados
    auth_failed_timeout = 0
    sem_size = False
    cortar_envio = False
    arquivo_log = None
    arquivo_taxa = None
    falha = None
    ritmo = None
    taxa = 0
    alternancia = 0
    retr_por_arquivo = {}

    def registrar(self, linha):
        if self.arquivo_log:
            with open(self.arquivo_log, "a", encoding="utf-8") as log:
                log.write(linha + "\n")

    def on_connect(self):
        self.registrar("CONEXAO")

    def on_login(self, username):
        self.registrar("LOGIN " + username)

    def on_disconnect(self):
        self.registrar("FIM")

    def pre_process_command(self, line, cmd, arg):
        self.registrar(cmd if cmd == "PASS" else line)
        return super().pre_process_command(line, cmd, arg)

    def ftp_SIZE(self, path):
        if self.sem_size:
            self.respond("502 SIZE nao implementado.")
            return
        return super().ftp_SIZE(path)

    def ftp_RETR(self, file):
        nome = os.path.basename(file)
        if nome.startswith("hostil-"):
            self.respond(RESPOSTA_HOSTIL)
            return
        self.falha = None
        self.ritmo = None
        self.taxa = self.ler_taxa()
        for prefixo in ("curto", "queda", "mudo"):
            if nome.startswith(prefixo + "-"):
                self.falha = prefixo
        if nome.startswith("curto2-"):
            vezes = Controle.retr_por_arquivo.get(nome, 0) + 1
            Controle.retr_por_arquivo[nome] = vezes
            if vezes <= 2:
                self.falha = "curto"
        if nome.startswith("lento-"):
            self.ritmo = (16 * 1024, 0.05)
        if nome.startswith("gotas-"):
            self.ritmo = (2, 1.0)
        if nome.startswith("alterna-"):
            Controle.alternancia += 1
            if Controle.alternancia % 2 == 0:
                try:
                    with open(file, "rb") as original:
                        dados = bytearray(original.read())
                except OSError as err:
                    self.respond("550 %s." % err.strerror)
                    return
                for i in range(0, len(dados), 4096):
                    dados[i] ^= 0x5A
                copia = io.BytesIO(bytes(dados))
                copia.name = file
                self.registrar("ADULTERADO")
                self.push_dtp_data(FileProducer(copia, self._current_type), isproducer=True, file=copia, cmd="RETR")
                return file
            return super().ftp_RETR(file)
        if self.falha != "curto":
            return super().ftp_RETR(file)
        try:
            with open(file, "rb") as original:
                dados = original.read()
        except OSError as err:
            self.respond("550 %s." % err.strerror)
            return
        metade = io.BytesIO(dados[: len(dados) // 2])
        metade.name = file
        self.falha = None
        self.push_dtp_data(FileProducer(metade, self._current_type), isproducer=True, file=metade, cmd="RETR")
        return file

    def ler_taxa(self):
        try:
            with open(self.arquivo_taxa, encoding="ascii") as arquivo:
                return max(0, int(arquivo.read().strip() or 0))
        except (TypeError, OSError, ValueError):
            return 0

    def derrubar(self):
        """Resets the data and the control connection, as a server that died."""
        self.registrar("QUEDA")
        for canal in (self.data_channel, self):
            if canal is not None and canal.socket is not None:
                try:
                    canal.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                except OSError:
                    pass
        dados = self.data_channel
        if dados is not None:
            dados._resp = ()
            dados.del_channel()
            dados.socket.close()
        self.del_channel()
        self.socket.close()

    def emudecer(self):
        """Stops serving this session for good, keeping both connections open."""
        self.registrar("MUDO")
        if self.data_channel is not None:
            self.data_channel.del_channel()
        self.del_channel()


def criar_certificados(pasta):
    """A test CA, the server's certificate for 127.0.0.1 signed by it, and an unrelated CA."""
    import datetime
    import ipaddress
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    agora = datetime.datetime.now(datetime.timezone.utc)

    def certificado(nome, chave, emissor, chave_emissor, ac, nomes_alternativos=None):
        construtor = (x509.CertificateBuilder()
                      .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, nome)]))
                      .issuer_name(emissor)
                      .public_key(chave.public_key())
                      .serial_number(x509.random_serial_number())
                      .not_valid_before(agora - datetime.timedelta(days=1))
                      .not_valid_after(agora + datetime.timedelta(days=30))
                      .add_extension(x509.BasicConstraints(ca=ac, path_length=None), critical=True))
        if ac:
            construtor = construtor.add_extension(
                x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                              data_encipherment=False, key_agreement=False, key_cert_sign=True, crl_sign=True,
                              encipher_only=False, decipher_only=False), critical=True)
        if nomes_alternativos:
            construtor = construtor.add_extension(x509.SubjectAlternativeName(nomes_alternativos), critical=False)
        return construtor.sign(chave_emissor, hashes.SHA256())

    def gravar(nome, dados):
        with open(os.path.join(pasta, nome), "wb") as arquivo:
            arquivo.write(dados)

    pem = serialization.Encoding.PEM
    chave_ac = ec.generate_private_key(ec.SECP256R1())
    nome_ac = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "AC de teste")])
    ac = certificado("AC de teste", chave_ac, nome_ac, chave_ac, True)
    chave_servidor = ec.generate_private_key(ec.SECP256R1())
    servidor = certificado("127.0.0.1", chave_servidor, nome_ac, chave_ac, False,
                           [x509.IPAddress(ipaddress.ip_address("127.0.0.1"))])
    chave_outra = ec.generate_private_key(ec.SECP256R1())
    nome_outra = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Outra AC")])
    outra = certificado("Outra AC", chave_outra, nome_outra, chave_outra, True)
    gravar("ca.pem", ac.public_bytes(pem))
    gravar("outra-ca.pem", outra.public_bytes(pem))
    gravar("servidor.pem", servidor.public_bytes(pem))
    gravar("servidor.key", chave_servidor.private_bytes(pem, serialization.PrivateFormat.PKCS8,
                                                        serialization.NoEncryption()))


def parar(*_):
    raise SystemExit(0)


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("--pasta", required=True)
    argumentos.add_argument("--usuario", default="ativador")
    # The password comes in the environment: a command line is readable by every local user.
    argumentos.add_argument("--senha", default=os.environ.get("SENHA_FTP_TESTE", "segredo"))
    argumentos.add_argument("--porta", type=int, default=0)
    argumentos.add_argument("--log")
    argumentos.add_argument("--arquivo-taxa")
    argumentos.add_argument("--sem-size", action="store_true")
    argumentos.add_argument("--recusar-login", action="store_true")
    argumentos.add_argument("--cortar-envio", action="store_true")
    argumentos.add_argument("--tls")
    opcoes = argumentos.parse_args()

    autorizador = Autorizador()
    autorizador.recusar = opcoes.recusar_login
    autorizador.add_user(opcoes.usuario, opcoes.senha, opcoes.pasta, perm="elradfmw")
    manipulador = Controle
    if opcoes.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class CanalProtegido(CanalDeDados, TLS_DTPHandler):
            handle_read_event = TLS_DTPHandler.handle_read_event

            def readable(self):
                # A client that protects the data connection before it sends its command (curl does) would
                # otherwise find the connection closed as one that nothing uses.
                if self._ssl_accepting:
                    return True
                return super().readable()

        class ControleProtegido(Controle, TLS_FTPHandler):
            dtp_handler = CanalProtegido
            tls_control_required = True
            tls_data_required = True

        criar_certificados(opcoes.tls)
        ControleProtegido.certfile = os.path.join(opcoes.tls, "servidor.pem")
        ControleProtegido.keyfile = os.path.join(opcoes.tls, "servidor.key")
        # TLS 1.2 at most: a TLS 1.3 server sends its session tickets after the handshake, also on a data connection
        # that only uploads; the client closes that connection with the tickets unread, the system then resets it
        # and drops the upload's last bytes, and this server still answers 226. (publicar-modulo's size and
        # digest checks catch it; the tests here are about the rest.)
        from OpenSSL import SSL
        contexto = SSL.Context(SSL.TLS_METHOD)
        contexto.set_max_proto_version(SSL.TLS1_2_VERSION)
        contexto.use_certificate_chain_file(ControleProtegido.certfile)
        contexto.use_privatekey_file(ControleProtegido.keyfile)
        ControleProtegido.ssl_context = contexto
        manipulador = ControleProtegido
    manipulador.authorizer = autorizador
    manipulador.sem_size = opcoes.sem_size
    manipulador.cortar_envio = opcoes.cortar_envio
    manipulador.arquivo_log = opcoes.log
    manipulador.arquivo_taxa = opcoes.arquivo_taxa
    manipulador.banner = "Servidor de testes pronto."
    manipulador.passive_ports = None

    import logging
    logging.basicConfig(level=logging.WARNING)

    servidor = FTPServer(("127.0.0.1", opcoes.porta), manipulador)
    signal.signal(signal.SIGTERM, parar)
    print("PORTA %d" % servidor.socket.getsockname()[1], flush=True)
    try:
        servidor.serve_forever(handle_exit=False)
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        servidor.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
