#!/usr/bin/env python3
"""The vdir that bluefern --export DIR/ writes, used by the programs that share one. A
Radicale server started here on 127.0.0.1 (a free port, its own storage folder, stopped at
the end) holds a phone's contacts; vdirsyncer pulls them into the vdir, --import brings them
into the phone book and --export writes the phone book into the same vdir, which vdirsyncer
syncs back: the phone's contacts are not sent again as cards of bluefern's. khard lists the
names and numbers as the program wrote them; a second vdirsyncer pair pulls the address book
into a fresh folder, where every contact is once, and --import of that folder into a fresh
phone book gives back every entry byte for byte. The vdirsyncer configuration is the
README's ("Your phone's contacts") with the paths and the account filled in. Exit 77
(skipped) when khard, vdirsyncer or radicale is not installed."""
import http.client
import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from record_layout import record, records

ENTRIES = [
    ["Jürgen", "Müller", "Gartenweg 3", "Hinterhaus", "Köln", "NRW", "50667", "+49 171 55501",
     "Deutschland", "Met at the fair; call after 6, not before"],
    ["Smith, Jr.", 'O"Brien', "12 Back\\Lane", "", "Leeds", "", "LS1", "555-0100", "UK",
     "é" * 20 + " long enough that every writer must fold the line ñ ñ"],
    ["", "Only", "", "", "", "", "", "", "", ""],
    ["Ann", "Lee", "", "", "", "", "", "555 0101", "", "  two leading blanks"],
    ["αß", "", "", "", "", "", "", "tel:555", "", "Greek letters"],
]


# A phone's contacts as it keeps them on the server: one of three numbers, one of one. The
# first number is too long for Phone, so the entry it makes is not the card's text.
PHONE_CARDS = {
    "maria.vcf": "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\n"
                 "UID:phone-maria\r\nFN:Maria Garcia\r\nN:Garcia;Maria;;;\r\n"
                 "TEL;TYPE=CELL:+34 600 111 222\r\nTEL;TYPE=WORK:91 555 0100\r\n"
                 "TEL;TYPE=HOME:91 555 0199\r\nEMAIL:maria@example.org\r\n"
                 "END:VCARD\r\n",
    "tom.vcf": "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\n"
               "UID:phone-tom\r\nFN:Tom Baker\r\nN:Baker;Tom;;;\r\nTEL:555-0142\r\n"
               "ORG:Tardis Ltd\r\nEND:VCARD\r\n",
}
PHONE_ENTRIES = 4


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def readme_config():
    """The vdirsyncer configuration in the README, between its ```ini fence and the next."""
    readme = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                          "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## Your phone's contacts"):]
    return re.search(r"```ini\n(.*?)```", section, re.S).group(1)


class Radicale:
    def __init__(self, work):
        self.port = free_port()
        config = os.path.join(work, "radicale.conf")
        with open(config, "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = none\n"
                    "[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = %s\n"
                    "[logging]\nlevel = warning\n" % (self.port, os.path.join(work, "server")))
        self.process = subprocess.Popen(["radicale", "-C", config], stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(work, "radicale.log"), "w"))
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("Radicale did not start")
                time.sleep(0.1)

    def make_address_book(self, user, name):
        """What a contacts service has from the start: the user's address book."""
        body = ('<?xml version="1.0" encoding="utf-8"?><D:mkcol xmlns:D="DAV:" '
                'xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop><D:resourcetype>'
                '<D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>')
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        auth = base64.b64encode(("%s:x" % user).encode()).decode()
        connection.request("MKCOL", "/%s/%s/" % (user, name), body,
                           {"Authorization": "Basic " + auth, "Content-Type": "application/xml"})
        status = connection.getresponse().status
        connection.close()
        if status not in (200, 201):
            raise RuntimeError("MKCOL answered %d" % status)

    def put_card(self, user, book, name, card):
        """A contact as a phone's sync puts it on the server."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        auth = base64.b64encode(("%s:x" % user).encode()).decode()
        connection.request("PUT", "/%s/%s/%s" % (user, book, name), card.encode(),
                           {"Authorization": "Basic " + auth, "Content-Type": "text/vcard"})
        status = connection.getresponse().status
        connection.close()
        if status not in (200, 201, 204):
            raise RuntimeError("PUT %s answered %d" % (name, status))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def run(args, **kw):
    result = subprocess.run(args, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        raise RuntimeError("%s: %s%s" % (" ".join(args), result.stdout, result.stderr))
    return result


def main():
    # Dialing from Spain, whatever the locale: the phone's long Spanish number is stored as
    # its national digits by the import, and read so again by the export.
    binary = [os.path.abspath(sys.argv[1]), "--region", "ES"]
    missing = [tool for tool in ("khard", "vdirsyncer", "radicale") if not shutil.which(tool)]
    if missing:
        print("not installed: %s (make deps installs them)" % ", ".join(missing))
        return 77
    failures = []
    work = tempfile.mkdtemp(prefix="bluefern-peers-")
    server = None
    try:
        book_dir = os.path.join(work, "book")
        os.mkdir(book_dir)
        with open(os.path.join(book_dir, "VEDIROZ.DAT"), "wb") as f:
            for values in ENTRIES:
                f.write(record(values))
        contacts = os.path.join(work, "contacts")
        vdir = os.path.join(contacts, "book")

        # The README's configuration, an account on the server started here, which holds
        # the phone's contacts.
        server = Radicale(work)
        server.make_address_book("ann", "book")
        for name, card in PHONE_CARDS.items():
            server.put_card("ann", "book", name, card)
        config_text = readme_config()
        config_text = config_text.replace("~/.local/share/vdirsyncer/status/",
                                          os.path.join(work, "status") + "/")
        config_text = config_text.replace("~/.contacts/", contacts + "/")
        config_text = config_text.replace("https://dav.example.org/", "http://127.0.0.1:%d/" %
                                          server.port)
        config_text = re.sub(r'username = ".*"', 'username = "ann"', config_text)
        config_text = re.sub(r'password = ".*"', 'password = "x"', config_text)
        # A second pair: the same address book pulled into a fresh folder.
        fresh = os.path.join(work, "fresh")
        config_text += ('\n[pair again]\na = "again_local"\nb = "contacts_remote"\n'
                        'collections = ["from b"]\nconflict_resolution = "b wins"\n'
                        '\n[storage again_local]\ntype = "filesystem"\npath = "%s/"\n'
                        'fileext = ".vcf"\n' % fresh)
        config = os.path.join(work, "vdirsyncer.conf")
        with open(config, "w") as f:
            f.write(config_text)
        env = dict(os.environ, VDIRSYNCER_CONFIG=config)
        run(["vdirsyncer", "discover", "contacts"], env=env, input="y\n" * 5)
        if not os.path.isdir(vdir):
            failures.append("vdirsyncer discover made no folder %s" % vdir)
            return 1
        run(["vdirsyncer", "sync", "contacts"], env=env)
        imported = run(binary + ["--dir", book_dir, "--import", vdir + "/"])
        if not imported.stderr.endswith("in 1 entry: entry 6 (%s/phone-maria.vcf card 1) as "
                                        "600111222\nbluefern: added %d entries; 1 note above\n"
                                        % (vdir, PHONE_ENTRIES)):
            failures.append("import of the phone's contacts said: " + imported.stderr)
        with open(os.path.join(book_dir, "VEDIROZ.DAT"), "rb") as f:
            data = f.read()
        entries = records(data)
        exported = run(binary + ["--dir", book_dir, "--export", vdir + "/"])
        summary = ("exported %d entries to %s/: %d files written, 0 unchanged, 0 removed, %d "
                   "already in other programs' cards" % (len(entries), vdir, len(ENTRIES),
                                                         PHONE_ENTRIES))
        if summary not in exported.stderr:
            failures.append("export said: %s instead of %s" % (exported.stderr, summary))
        run(["vdirsyncer", "sync", "contacts"], env=env)

        # khard lists what the program wrote.
        khard_conf = os.path.join(work, "khard.conf")
        with open(khard_conf, "w") as f:
            f.write("[addressbooks]\n[[book]]\npath = %s\n[general]\neditor = /bin/true\n"
                    "merge_editor = /bin/true\n[contact table]\ndisplay = formatted_name\n"
                    % vdir)
        names = run(["khard", "-c", khard_conf, "list", "--parsable"]).stdout
        phones = run(["khard", "-c", khard_conf, "phone", "--parsable"]).stdout
        for values in ENTRIES:
            full = " ".join(v for v in values[:2] if v)
            if full and full not in names:
                failures.append("khard list lacks %r: %s" % (full, names))
            # khard shows a number written as text that starts with "tel:" without it, as
            # it shows a link; the import gives it back whole (checked below).
            number = values[7][4:] if values[7].startswith("tel:") else values[7]
            if number and "%s\t%s\t" % (number, full) not in phones:
                failures.append("khard phone lacks %r for %r: %s" % (number, full, phones))

        # The server's copy, pulled into a fresh folder and imported into a fresh phone book.
        run(["vdirsyncer", "discover", "again"], env=env, input="y\n" * 5)
        run(["vdirsyncer", "sync", "again"], env=env)
        pulled = os.path.join(fresh, "book")
        files = sorted(n for n in os.listdir(pulled) if n.endswith(".vcf"))
        if len(files) != len(ENTRIES) + len(PHONE_CARDS):
            failures.append("%d cards on the server for %d of the phone book's entries and %d "
                            "of the phone's: %s" % (len(files), len(ENTRIES), len(PHONE_CARDS),
                                                    files))
        # A contact on the server twice would show as "already there".
        again = os.path.join(work, "again")
        os.mkdir(again)
        imported = run(binary + ["--dir", again, "--import", pulled + "/"])
        if not imported.stderr.endswith("bluefern: added %d entries; 1 note above\n"
                                        % len(entries)):
            failures.append("import said: " + imported.stderr)
        with open(os.path.join(again, "VEDIROZ.DAT"), "rb") as f:
            data = f.read()
        back = sorted(records(data))
        if back != sorted(entries):
            failures.append("the entries pulled back differ:\n%r\n%r" % (back, sorted(entries)))

        # A second export of the unchanged phone book changes nothing the sync would send.
        second = run(binary + ["--dir", book_dir, "--export", vdir + "/"])
        if ("0 files written, %d unchanged, 0 removed, %d already in other programs' cards"
                % (len(ENTRIES), PHONE_ENTRIES)) not in second.stderr:
            failures.append("second export said: " + second.stderr)
    except RuntimeError as error:
        failures.append(str(error))
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)
        for failure in failures:
            print(failure)
    if not failures:
        print("khard lists the vdir; vdirsyncer and Radicale give back every entry, each "
              "contact once")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
