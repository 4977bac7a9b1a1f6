#include "indexing/FolderIndexer.h"

#include "platform/HandOff.h"
#include "platform/Translator.h"
#include "store/IndexDatabase.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexora::index::indexfolder {

namespace {

QByteArray withTrailingSlash(QByteArray path)
{
    if (!path.endsWith('/') && !path.endsWith('\\'))
        path += '/';
    return path;
}

QString pathText(const QByteArray &path)
{
    return QFile::decodeName(path);
}

struct FolderEntry
{
    QByteArray path;
    QByteArray outsideTarget; // a link out of the indexed folder: where it leads
    bool operator<(const FolderEntry &other) const { return path < other.path; }
};

struct FolderEntries
{
    std::vector<FolderFile> files;
    std::vector<FolderEntry> folders;
};

// The entries of the folder open at fd (named folder, with a trailing "/"),
// files and sub-folders apart, each in name order so that a run lists its
// pages the same way every time. A link counts as what it points to, and is
// marked when it leads out of the indexed folder. Everything that is not a
// folder is a file here, broken links and special files too: the indexer
// reports those when their type is listed. folderInfo is what fstat() says
// of the folder. Takes fd over.
bool listFolder(int fd, const QByteArray &folder, const IndexedFolder &indexed,
    FolderEntries &entries, struct stat &folderInfo)
{
    DIR *dir = ::fstat(fd, &folderInfo) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray full = folder + name;
        struct stat info;
        const bool found = ::fstatat(fd, entry->d_name, &info, 0) == 0;
        const int statError = found ? 0 : errno;
        struct stat linkInfo;
        const bool link = entry->d_type == DT_LNK
            || (entry->d_type == DT_UNKNOWN
                && ::fstatat(fd, entry->d_name, &linkInfo, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(linkInfo.st_mode));
        const QByteArray outside = found && link ? indexed.linkOutside(full) : QByteArray();
        if (found && S_ISDIR(info.st_mode)) {
            entries.folders.push_back({ full, outside });
        } else if (found) {
            entries.files.push_back({ full, 0, S_ISREG(info.st_mode), qint64(info.st_size),
                qint64(info.st_mtime), outside });
        } else if (link || ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entries.files.push_back({ full, statError, false, 0, 0, {} });
        }
    }
    ::closedir(dir);
    std::sort(entries.files.begin(), entries.files.end(),
              [](const FolderFile &a, const FolderFile &b) { return a.path < b.path; });
    std::sort(entries.folders.begin(), entries.folders.end());
    return true;
}

QString linkOutText(const QByteArray &path, const QByteArray &target)
{
    return QStringLiteral("%1: a link to %2, outside the indexed folder; skipped")
        .arg(pathText(path), pathText(target));
}

QString errorText(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

int sizeInKilobytes(qint64 bytes)
{
    return std::max(1, int((quint64(bytes) & 0xffffffffu) / 1000));
}

// Closes a file the reader was given when the read is over.
struct OpenFile
{
    int fd;
    ~OpenFile() { ::close(fd); }
};

} // namespace

QByteArray FolderUrl(const QByteArray &fullPath, const QByteArray &folder, bool singleFolder,
                     const QByteArray &url)
{
    QByteArray result = fullPath;
    if (singleFolder) {
        if (!folder.isEmpty())
            result.replace(folder, QByteArray());
        qsizetype start = 0;
        while (start < result.size()
               && (std::isspace(static_cast<unsigned char>(result[start])) || result[start] == '\\'
                   || result[start] == '/'))
            ++start;
        result.remove(0, start);
    } else if (!folder.isEmpty()) {
        result.replace(folder, url);
    }
    result.replace('\\', '/');
    // A relative address whose first part holds a colon would be read as a
    // scheme ("javascript:x.html"): it is written as "./javascript:x.html".
    if (singleFolder || url.isEmpty()) {
        const qsizetype colon = result.indexOf(':');
        const qsizetype slash = result.indexOf('/');
        if (colon >= 0 && (slash < 0 || colon < slash))
            result.prepend("./");
    }
    return result;
}

CIndexFolderThread::CIndexFolderThread(FolderIndexSettings settings, IndexDatabase &database,
                                       const Translator &translator, DocumentConverter *converter,
                                       QObject *parent)
    : QThread(parent),
      m_settings(std::move(settings)),
      m_database(database),
      m_translator(translator),
      m_pageText(m_settings.pageText),
      m_reader(m_pageText, converter, translator,
               [this](const QString &text) { Q_EMIT OutputText(text); }),
      m_noIndex(CompileWildcards(m_settings.noIndexList)),
      m_indexingLine(translator.Translate("Indexing") + QStringLiteral("..."))
{
}

CIndexFolderThread::~CIndexFolderThread()
{
    requestStop();
    wait();
}

void CIndexFolderThread::run()
{
    // Reading and converting documents takes the time: one parser more than
    // the machine has cores, so that a core is never idle while a parser
    // waits for its file or its converter; this thread walks and stores.
    const int parserCount = std::max(1, QThread::idealThreadCount()) + 1;
    {
        std::lock_guard lock(m_pipeMutex);
        m_noMoreJobs = false;
        m_parsersRunning = parserCount;
    }
    std::vector<std::thread> parsers;
    for (int i = 0; i < parserCount; ++i) {
        parsers.emplace_back([this] {
            parsePages();
            {
                std::lock_guard lock(m_pipeMutex);
                --m_parsersRunning;
            }
            m_pipeChanged.notify_all();
        });
    }
    walk();
    {
        std::lock_guard lock(m_pipeMutex);
        m_noMoreJobs = true;
    }
    m_pipeChanged.notify_all();
    storeParsedPages(true);
    for (std::thread &parser : parsers)
        parser.join();

    commitIfDue(true);
    // Nothing of this object is touched once the owner has heard of the end.
    m_stopRequested.store(true);
    Q_EMIT IndexingFinished(m_filesCounted);
}

void CIndexFolderThread::walk()
{
    QString error;
    if (!m_database.inTransaction() && !m_database.beginTransaction(&error))
        Q_EMIT ErrorText(error);

    if (m_settings.IndexSiteNumMode == 0) {
        startFolder(m_settings.folder);
        IndexFolderTree(m_folder);
    } else {
        for (const auto &[folder, url] : m_settings.folders) {
            if (m_stopRequested.load())
                break;
            startFolder(folder);
            m_url = url;
            m_folderFilesCounted = 0;
            // An entry inside an earlier one is walked again under its own address.
            m_foldersSeen.clear();
            if (IndexFolderTree(m_folder) == Walk::Stop)
                break;
        }
    }
}

void CIndexFolderThread::startFolder(const QByteArray &folder)
{
    m_folder = withTrailingSlash(folder);
    int error = 0; // a folder that cannot be opened is reported as it is walked
    m_indexed = IndexedFolder::open(m_folder, m_settings.followLinksOutside, &error);
}

void CIndexFolderThread::reportLinkOut(const QByteArray &path, const QByteArray &target)
{
    Q_EMIT ErrorText(linkOutText(path, target));
}

bool CIndexFolderThread::IsOnNoIndexList(const QByteArray &path) const
{
    return vexora::IsOnNoIndexList(path, m_noIndex);
}

bool CIndexFolderThread::atFolderLimit() const
{
    return m_settings.RestrictNumOfIndexFiles == 1
           && m_folderFilesCounted == m_settings.NumOfRestrictIndexFiles;
}

CIndexFolderThread::Walk CIndexFolderThread::IndexFolderTree(QByteArray path)
{
    path = withTrailingSlash(path);
    if (IsOnNoIndexList(path))
        return Walk::Go;

    if (m_beforeOpen)
        m_beforeOpen(path);
    IndexedFolder::Opened opened;
    if (m_indexed)
        opened = m_indexed->openFolder(path);
    if (!opened.outside.isEmpty()) {
        // Swapped for a link out since its parent was listed.
        reportLinkOut(path.chopped(1), opened.outside);
        return Walk::Go;
    }
    struct stat info;
    FolderEntries entries;
    if (opened.fd < 0 || !listFolder(opened.fd, path, *m_indexed, entries, info)) {
        if (path == m_folder)
            m_folderMissing.store(true);
        Q_EMIT Message(m_translator.Translate("The path %1 is not exist!").arg(pathText(path)));
        HandOffTaken(this);
        return Walk::Limit;
    }
    // A folder met before (through a directory link) is not walked again.
    if (!m_foldersSeen.emplace(quint64(info.st_dev), quint64(info.st_ino)).second)
        return Walk::Go;

    const Walk files = IndexFilesInFolder(path, entries.files);
    if (files == Walk::Stop)
        return Walk::Stop;
    for (const FolderEntry &folder : entries.folders) {
        if (m_stopRequested.load())
            return Walk::Stop;
        if (atFolderLimit())
            return Walk::Limit;
        if (!folder.outsideTarget.isEmpty()) {
            if (!IsOnNoIndexList(withTrailingSlash(folder.path)))
                reportLinkOut(folder.path, folder.outsideTarget);
            continue;
        }
        if (IndexFolderTree(folder.path) == Walk::Stop)
            return Walk::Stop;
    }
    return Walk::Go;
}

CIndexFolderThread::Walk CIndexFolderThread::IndexFilesInFolder(const QByteArray &,
                                                                 const std::vector<FolderFile> &files)
{
    for (const FolderFile &file : files) {
        const QByteArray &fullPath = file.path;
        if (IsOnNoIndexList(fullPath))
            continue;
        if (m_stopRequested.load())
            return Walk::Stop;
        if (atFolderLimit())
            return Walk::Limit;

        ClassifiedName name = m_pageText.ClassifyFileName(pathText(fullPath));
        if (name.type == NotIndexed)
            continue;
        if (name.type == NoExtension) {
            if (m_settings.IndexNoType == 0)
                continue;
            name.type = DocumentType(m_settings.IndexNoTypeAs);
        }
        indexFile(file, name.type);
    }
    return Walk::Go;
}

void CIndexFolderThread::indexFile(const FolderFile &file, DocumentType type)
{
    const QByteArray &fullPath = file.path;
    const QString path = pathText(fullPath);
    Q_EMIT OutputText(m_indexingLine);
    Q_EMIT OutputText(path);

    const QByteArray url = FolderUrl(fullPath, m_folder, m_settings.IndexSiteNumMode == 0, m_url);
    if (!file.outsideTarget.isEmpty()) {
        reportLinkOut(fullPath, file.outsideTarget);
        return;
    }
    if (file.statError != 0) {
        // A broken link, or removed since the folder was listed.
        Q_EMIT ErrorText(errorText(path, file.statError));
        return;
    }
    if (!file.regular) {
        // A named pipe would block the reader and a device would never end.
        Q_EMIT ErrorText(QStringLiteral("%1: not a regular file").arg(path));
        return;
    }
    const int size = sizeInKilobytes(file.size);
    const qint64 fileTime = file.modified;

    QString error;
    const PageLookup lookup = m_database.FindPageRecord(url, fileTime, m_settings.reIndexAll, &error);
    if (!error.isEmpty()) {
        Q_EMIT ErrorText(error);
        stopOnStorageFault();
    }
    ++m_filesCounted;
    ++m_folderFilesCounted;
    const int row = m_filesCounted;
    Q_EMIT IndexRowUpdate(path, row, AddRow);

    if (lookup.state == PageState::Unchanged) {
        if (!m_database.MarkVisited(lookup.fileId, &error))
            Q_EMIT ErrorText(error);
        Q_EMIT IndexRowUpdate(path, row, RowIndexed);
        return;
    }

    // Reading, parsing and counting words run on the parser threads while this
    // thread goes on with the next look-ups; pages are stored here, in order.
    ParseJob job;
    job.folder = m_indexed;
    job.fullPath = fullPath;
    job.path = path;
    job.type = type;
    job.row = row;
    job.lookup = lookup;
    job.page.url = url;
    job.page.lastModified = fileTime;
    job.page.size = size;
    job.page.visited = 1;
    Q_EMIT IndexRowUpdate(path, row, RowIndexing);
    waitForRoom();
    {
        std::lock_guard lock(m_pipeMutex);
        job.sequence = m_nextSequence++;
        m_jobs.push_back(std::move(job));
        ++m_inPipe;
    }
    m_pipeChanged.notify_all();
    storeParsedPages(false);
}

qint64 CIndexFolderThread::parsedBytes(const ParseJob &job)
{
    const CIndexedPageData &page = job.page;
    qint64 bytes = page.title.size() + page.keywords.size() + page.description.size() + page.text.size();
    for (const IndexedWord &word : page.words)
        bytes += qint64(sizeof(IndexedWord)) + word.first.size();
    return bytes;
}

void CIndexFolderThread::waitForRoom()
{
    std::unique_lock lock(m_pipeMutex);
    while (m_inPipe >= kMostJobsInPipe || m_parsedBytes >= kMostParsedBytes) {
        if (m_parsed.count(m_nextToStore)) {
            lock.unlock();
            storeParsedPages(false);
            lock.lock();
        } else {
            m_pipeChanged.wait(lock);
        }
    }
}

void CIndexFolderThread::parsePages()
{
    WordCounter words(m_settings.words); // one per thread: it keeps the page it counts
    for (;;) {
        ParseJob job;
        {
            std::unique_lock lock(m_pipeMutex);
            m_pipeChanged.wait(lock, [this] { return !m_jobs.empty() || m_noMoreJobs; });
            if (m_jobs.empty())
                return;
            // The largest file first: a large document that came last in the
            // walk would otherwise be converted alone at the end while the
            // other parsers stand idle. Pages are still stored in walk order.
            auto largest = m_jobs.begin();
            for (auto it = std::next(largest); it != m_jobs.end(); ++it) {
                if (it->page.size > largest->page.size)
                    largest = it;
            }
            job = std::move(*largest);
            m_jobs.erase(largest);
        }
        parsePage(job, words);
        {
            std::lock_guard lock(m_pipeMutex);
            m_parsedBytes += parsedBytes(job);
            const quint64 sequence = job.sequence;
            m_parsed.emplace(sequence, std::move(job));
        }
        m_pipeChanged.notify_all();
    }
}

void CIndexFolderThread::parsePage(ParseJob &job, WordCounter &words)
{
    QByteArray text;
    DocumentProperties properties;
    CIndexedPageData &page = job.page;
    if (QFile::encodeName(job.path) != job.fullPath) {
        // The log and the converters' messages would name another file.
        job.error = QStringLiteral("%1: the file name is not valid in the system's character set")
                            .arg(job.path);
        return;
    }
    // The listing is only a guide: what is read is what this opens, checked
    // on the handle, and the reader reads nothing else.
    if (m_beforeOpen)
        m_beforeOpen(job.fullPath);
    const IndexedFolder::Opened opened = job.folder->openFile(job.fullPath);
    if (!opened.outside.isEmpty()) {
        job.error = linkOutText(job.fullPath, opened.outside);
        return;
    }
    if (opened.fd < 0) {
        job.error = errorText(job.path, opened.error);
        return;
    }
    const OpenFile file { opened.fd };
    struct stat info;
    if (::fstat(file.fd, &info) != 0) {
        job.error = errorText(job.path, errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        job.error = QStringLiteral("%1: not a regular file").arg(job.path);
        return;
    }
    page.size = sizeInKilobytes(info.st_size);
    page.lastModified = info.st_mtime;

    DocumentReader::Control control;
    control.stop = &m_stopRequested;
    control.errorLines = &job.errorLines;
    control.fd = file.fd;
    if (!m_reader.ReadDocumentText(job.path, job.type, m_settings.IndexStrategy, text, properties, control))
        return;
    ExtractedPage extracted;
    const QByteArray defaultTitle = page.url.mid(page.url.lastIndexOf('/') + 1);
    m_pageText.ParsePage(text, job.type, defaultTitle, extracted);
    page.title = properties.docTitle.isEmpty() ? extracted.title : properties.docTitle;
    page.keywords = properties.docKeywords.isEmpty() ? extracted.keywords : properties.docKeywords;
    page.description = properties.docDescription.isEmpty() ? extracted.description : properties.docDescription;
    page.text = extracted.bodyText;
    words.CountPageWords(page);
    job.parsed = true;
}

void CIndexFolderThread::storeParsedPages(bool all)
{
    for (;;) {
        ParseJob job;
        {
            std::unique_lock lock(m_pipeMutex);
            if (all)
                m_pipeChanged.wait(lock, [this] {
                    return m_parsed.count(m_nextToStore) || (m_parsersRunning == 0 && m_jobs.empty());
                });
            const auto next = m_parsed.find(m_nextToStore);
            if (next == m_parsed.end())
                return;
            job = std::move(next->second);
            m_parsed.erase(next);
            ++m_nextToStore;
            --m_inPipe;
            m_parsedBytes -= parsedBytes(job);
        }
        m_pipeChanged.notify_all();
        for (const QString &line : job.errorLines)
            Q_EMIT OutputText(line);
        bool stored = false;
        if (!job.error.isEmpty()) {
            Q_EMIT ErrorText(job.error);
        } else if (job.parsed) {
            QString error;
            const bool update = job.lookup.state == PageState::Changed;
            stored = m_database.StorePage(update, job.lookup.fileId, job.page, nullptr, &error);
            if (!stored)
                Q_EMIT ErrorText(error);
            else
                commitIfDue(false);
        }
        Q_EMIT IndexRowUpdate(job.path, job.row, stored ? RowIndexed : RowFailure);
        stopOnStorageFault();
    }
}

void CIndexFolderThread::commitIfDue(bool force)
{
    if (!force && ++m_uncommitted < m_settings.pagesPerCommit)
        return;
    m_uncommitted = 0;
    if (!m_database.inTransaction())
        return;
    QString error;
    if (!m_database.commitTransaction(&error))
        Q_EMIT ErrorText(error);
    if (!force && !m_database.beginTransaction(&error))
        Q_EMIT ErrorText(error);
    stopOnStorageFault();
}

void CIndexFolderThread::stopOnStorageFault()
{
    // A full disk or a damaged index fails every page after this one too:
    // the run ends here, and the controller tells why.
    if (m_database.fault() != IndexFault::None)
        requestStop();
}

} // namespace vexora::index::indexfolder
