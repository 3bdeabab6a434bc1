# tests/storage/kept_channels_files_test.py: channels of the kinds this program cannot run yet
# (newsgroups, watched pages, search, outgoing and weblog channels), written by the independent
# writer (tests/support/qsfiles.py) beside a feed channel served from loopback, must come
# through list, add, update and flush of the real quillstream-cli untouched: their node files
# byte for byte, their tree entries and their news as written.
#
# Usage: kept_channels_files_test.py PATH_TO_QUILLSTREAM_CLI [unittest arguments]
import http.server
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import qsfiles as qs  # noqa: E402

CLI = None

FEEDS = {
    '/feed.xml': [('First loopback item', 'http://loopback.example/1'),
                  ('Second loopback item', 'http://loopback.example/2')],
    '/added.xml': [('Added channel item', 'http://loopback.example/added/1')],
}


def rss(items):
    entries = ''.join('<item><title>%s</title><link>%s</link><guid>%s</guid></item>'
                      % (title, link, link) for title, link in items)
    return ('<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel>'
            '<title>Loopback</title><link>http://loopback.example/</link>'
            '<description>test</description>%s</channel></rss>' % entries).encode('utf-8')


class FeedHandler(http.server.BaseHTTPRequestHandler):
    """Serves the feeds above and records every path asked for."""

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.requested.append(self.path)
        items = FEEDS.get(self.path)
        body = rss(items) if items is not None else b''
        self.send_response(200 if items is not None else 404)
        self.send_header('Content-Type', 'application/rss+xml')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def run_cli(data_dir, *args):
    result = subprocess.run([CLI, '--data', data_dir] + list(args), capture_output=True,
                            timeout=120)
    return (result.returncode, result.stdout.decode('utf-8', 'replace'),
            result.stderr.decode('utf-8', 'replace'))


def ident(name):
    return qs.Value(qs.IDENT, name.encode('latin-1'))


def utf8(text):
    return qs.Value(qs.UTF8STRING, text.encode('utf-8'))


def integer(v):
    return qs.Value(qs.INT8 if -128 <= v <= 127 else qs.INT16 if -32768 <= v <= 32767
                    else qs.INT32, v)


TRUE = qs.Value(qs.TRUE)


def named_list(*pairs):
    """A List of name, value pairs, as nested objects are stored."""
    values = []
    for name, value in pairs:
        values += [ident(name), value]
    return qs.Value(qs.LIST, values)


# News of the kept channels is a day old, well inside their 30 days of retention: the
# retention pass a session runs when it opens the folder must leave it as it is.
YESTERDAY = qs.date_from_datetime(qs.datetime.datetime.now()) - 1


def item(title, flags=qs.FLAG_LOADED | qs.FLAG_UNREAD, **more):
    return qs.NewsItem(title=title, flags=flags, crtdate=YESTERDAY, mdfdate=YESTERDAY,
                       rcvdate=YESTERDAY + 0.01, **more)


def properties_value(node):
    """A node's properties as one stored List value (as a weblog is kept inside its
    account)."""
    writer = qs.Writer()
    node.write_to(writer)
    return qs.Reader(writer.getvalue()).read_any()


def weblog_posts(weblogs_value):
    """The news of every weblog inside a WEBLOGS value, as records."""
    posts = []
    for weblog in weblogs_value.data:
        for name, value in qs.pairs_of(weblog):
            if name == 'NEWS':
                posts += qs.read_record_list(value, qs.NewsItem)
    return posts


def kept_folder(port):
    """A feed channel served from loopback and one channel of every kept kind, each with
    values of its own kind, a value no kind knows, and news where the kind holds news."""
    data = qs.DataFolder.empty()
    base = 'http://127.0.0.1:%d' % port

    feed = qs.Node('NewsFeedSite', name='Loopback feed', url=base + '/feed.xml', check=True)
    subscriptions = qs.Node('Folder', name='Subscriptions', expanded=True, children=[feed])

    newsgroup = qs.Node(
        'NNTPSite', name='comp.lang.c', url='comp.lang.c', logon=True, user='reader',
        password2=qs.encode_password2('sécret', 0x5A), encoding='iso-8859-1', post=True,
        generator=4, check=True, checkinterval=1.0 / 96, deletenews=True, storedays=30,
        news=[item('Pointer question', id=1, number=101, message_id='<a1@news.example>',
                   titleenc='=?iso-8859-1?q?Pointer_question?=', author='Ann <ann@x.example>',
                   size=2048),
              item('Re: Pointer question', id=2, number=102, parent=1,
                   message_id='<a2@news.example>', references='<a1@news.example>'),
              item('Cancelled', id=3, number=103, flags=qs.FLAG_LOADED | qs.FLAG_ERASED)])
    newsgroup.extra = [
        ('HOST', utf8('news.example.org')), ('PORT', integer(563)), ('USESSL', TRUE),
        ('GETBYID', TRUE),
        ('RANGE', qs.Value(qs.LIST, [integer(v) for v in (100, 480, 4, 100, 103, 200, 480)])),
        ('XFUTUREFLAGS', qs.Value(qs.INT64, 1 << 40)),
    ]
    newsgroup.leading = 5

    page = qs.Node('HTTPSite', name='Watched page', url=base + '/page.html', check=True,
                   checkinterval=1.0 / 96, title='A watched page')
    page.extra = [
        ('HTML', qs.Value(qs.LONGSTRING, b'<html><base href="http://w.example/">caf\xe9</html>')),
        ('UNREAD', TRUE), ('SHOWUNREAD', TRUE),
        ('USERAGENTX', utf8('Robot/1.0')),
    ]
    page.leading = 3

    search = qs.Node('SearchSite', name='Search: rocket', check=True, checkinterval=1.0 / 96)
    search.extra = [
        ('SearchString', qs.Value(qs.STRING, b'rocket "space launch"')), ('InTitle', TRUE),
        ('InDesc', TRUE), ('WholeWords', TRUE), ('SuppressDups', TRUE), ('Watch', TRUE),
    ]
    search.leading = len(search.extra)

    outgoing = qs.Node(
        'OutgoingSite', name='Published', title='What I publish', link='http://me.example/',
        serverresponse=True, generator=3, deletenews=True, storedays=30,
        news=[item('My first note', id=1, desc='<p>Hello</p>'),
              item('My second note', id=2, flags=qs.FLAG_LOADED | qs.FLAG_FLAGGED)])
    outgoing.extra = [
        ('FORMATS', (integer(1), qs.Value(qs.LIST, [named_list(
            ('NAME', utf8('RSS 2.0')), ('ACTIVE', TRUE), ('PUBCOUNT', integer(15)),
            ('FORMAT', utf8('rss20')), ('METHOD', integer(1)),
            ('FILENAME', utf8('feed.xml')), ('FTPPATH', utf8('ftp://up.example/pub/')),
            ('FTPUSER', utf8('me')), ('FTPPASS', utf8('plain')))]))),
    ]

    weblog = qs.Node('NewsContainer', name='Travel notes', generator=3, news=[
        item('Arrived in Lisbon', id=1, postid='9001', url='http://blog.example/9001'),
        item('Tram 28', id=2, postid='9002', url='http://blog.example/9002')])
    weblog.extra = [
        ('BLOG_NAME', utf8('Travel notes')), ('BLOG_ID', utf8('77')),
        ('BLOG_URL', utf8('http://blog.example/')), ('BLOG_ISADMIN', TRUE),
        ('RECENTPOSTSNUMBER', integer(10)),
        ('CATEGORIES', qs.Value(qs.LIST, [named_list(('ID', utf8('3')),
                                                     ('NAME', utf8('Portugal')))])),
    ]
    account = qs.Node('WeblogSite', name='My blog account', user='blogger',
                      password2=qs.encode_password2('pw', 7), check=True)
    account.extra = [
        ('SERVERCFGINDEX', integer(-1)), ('DONTUSEPROXY', TRUE),
        ('CUSTOMSERVERCFG', named_list(('NAME', utf8('Custom')),
                                       ('HOSTNAME', utf8('blog.example')),
                                       ('ENDPOINT', utf8('/xmlrpc')), ('PORT', utf8('80')),
                                       ('API', integer(1)))),
        ('WEBLOGS', qs.Value(qs.LIST, [properties_value(weblog)])),
    ]

    channels = data.root('Channels')
    channels.children = [subscriptions, newsgroup, page, search]
    data.root('Outgoing').children = [outgoing]
    data.root('My Blogs').children = [account]
    return data


KEPT_KINDS = ('NNTPSite', 'HTTPSite', 'SearchSite', 'OutgoingSite', 'WeblogSite')


def find_listed(listed, guid):
    for node in listed:
        if node['guid'] == guid:
            return node
        found = find_listed(node.get('children', []), guid)
        if found is not None:
            return found
    return None


def kept_entries(data):
    """The tree entries of the kept nodes: root, parent's file, ident and own file."""
    entries = []
    for root_name, _ in qs.ROOTS:
        def walk(node, parent):
            for child in node.children:
                if child.ident in KEPT_KINDS:
                    entries.append((root_name, parent, child.ident, child.filename))
                walk(child, child.filename)
        walk(data.root(root_name), None)
    return entries


def news_summary(node):
    news = [(item.guid, item.title, item.flags, item['ID'], item['PARENT'], item['NUMBER'],
             item['MESSAGE-ID'], item['POSTID']) for item in node['NEWS'] or []]
    for name, value in node.extra:
        if name == 'WEBLOGS':
            news += [(post.guid, post.title, post['POSTID']) for post in weblog_posts(value)]
    return news


class KeptChannelsThroughTheCliTest(unittest.TestCase):

    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), FeedHandler)
        self.server.requested = []
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.dir = os.path.join(temp.name, 'data')
        self.data = kept_folder(self.server.server_address[1])
        self.data.write(self.dir)
        self.kept = [node for node in self.data.walk() if node.ident in KEPT_KINDS]
        self.node_files = {}
        for node in self.kept:
            with open(os.path.join(self.dir, 'Feeds', node.node_file_name()), 'rb') as f:
                self.node_files[node.guid] = f.read()
        self.entries = kept_entries(qs.DataFolder.read(self.dir))

    def cli(self, *args):
        status, out, err = run_cli(self.dir, *args)
        self.assertEqual(status, 0, '%s: %s%s' % (' '.join(args), out, err))
        return out, err

    def assert_kept_unchanged(self, step):
        for node in self.kept:
            with self.subTest(step=step, node=node.name):
                with open(os.path.join(self.dir, 'Feeds', node.node_file_name()), 'rb') as f:
                    stored = f.read()
                if stored != self.node_files[node.guid]:
                    self.fail('node file of %s changed by %s:\nprogram:\n%s\nwritten:\n%s' % (
                        node.name, step, qs.dump(stored), qs.dump(self.node_files[node.guid])))
        reread = qs.DataFolder.read(self.dir)
        self.assertEqual(kept_entries(reread), self.entries, step)
        by_guid = {node.guid: node for node in reread.walk()}
        for node in self.kept:
            with self.subTest(step=step, node=node.name):
                self.assertEqual(news_summary(by_guid[node.guid]), news_summary(node))
        return reread

    def test_list_add_update_and_flush_keep_the_kept_kinds_whole(self):
        # list: every channel with its kind, address and counts.
        out, _ = self.cli('list')
        for node in self.kept:
            self.assertRegex(out, r'(?m)^ +%s \[%s\]' % (node.name, node.ident))
        listed = json.loads(self.cli('list', '--json')[0])
        for node in self.kept:
            with self.subTest(listed=node.name):
                shown = find_listed(listed, qs.guid_text(node.guid))
                self.assertIsNotNone(shown)
                self.assertEqual((shown['name'], shown['kind'], shown['address']),
                                 (node.name, node.ident, node['URL']))
                if node.ident in ('NNTPSite', 'OutgoingSite', 'SearchSite'):
                    self.assertEqual((shown['total'], shown['unread']),
                                     (node.total_count(), node.unread_count()))
        self.assert_kept_unchanged('list')

        # add: a second feed channel joins the Channels tree.
        out, _ = self.cli('add', 'http://127.0.0.1:%d/added.xml' % self.server.server_address[1],
                          '--name', 'Added')
        self.assert_kept_unchanged('add')

        # update: the feed channels update; the kept kinds are passed over, neither fetched
        # nor reported.
        out, err = self.cli('update')
        self.assertIn('Loopback feed: OK, 2 new', out)
        self.assertIn('Added: OK, 1 new', out)
        self.assertIn('2 channels: 3 new items, 0 not modified, 0 failed', out)
        for node in self.kept:
            self.assertNotIn(node.name, out + err)
        # The feeds and their icons are fetched; the watched page is not.
        self.assertEqual(sorted(set(self.server.requested) - {'/favicon.ico'}),
                         ['/added.xml', '/feed.xml'])
        reread = self.assert_kept_unchanged('update')
        feed = reread.root('Channels').find('Loopback feed')
        self.assertEqual([entry.title for entry in feed.news],
                         ['First loopback item', 'Second loopback item'])

        # A kept channel named on the command line is refused, not failed by an update.
        status, out, err = run_cli(self.dir, 'update', 'comp.lang.c')
        self.assertNotEqual(status, 0)
        self.assertIn('"comp.lang.c" is not a channel that can be updated', err)

        # flush: every node file is written anew; the kept ones with the same bytes.
        self.cli('flush')
        self.assert_kept_unchanged('flush')


def main():
    global CLI
    if len(sys.argv) < 2:
        sys.exit('usage: kept_channels_files_test.py PATH_TO_QUILLSTREAM_CLI')
    CLI = sys.argv.pop(1)
    unittest.main()


if __name__ == '__main__':
    main()
