#pragma once

#include <QString>

#include <functional>

namespace vexora {

// The indexing controller as the rest of the program sees it. The unattended run
// and the commands start and stop runs through it; the finish of a run comes back
// through the application's finished handlers.
class IndexingService
{
public:
    virtual ~IndexingService() = default;

    // Starts a run of the open project. False when it could not start; the reason
    // has been reported to the user or the log.
    virtual bool StartIndexing(bool reIndexAll) = 0;
    virtual void StopIndexing() = 0;
    virtual bool isIndexing() const = 0;
    // The search engine is being built.
    virtual bool isBuilding() const { return false; }
    // Indexing, or the build or upload that follow it, still runs.
    virtual bool isBusy() const { return isIndexing(); }
};

// Stands in for the indexing controller until this build has one: every start
// fails with an error line, so an unattended run marks its projects failed.
class UnavailableIndexing : public IndexingService
{
public:
    explicit UnavailableIndexing(std::function<void(const QString &)> reportError)
        : m_reportError(std::move(reportError))
    {
    }
    bool StartIndexing(bool) override
    {
        m_reportError(QStringLiteral("Indexing is not available in this build."));
        return false;
    }
    void StopIndexing() override {}
    bool isIndexing() const override { return false; }

private:
    std::function<void(const QString &)> m_reportError;
};

} // namespace vexora
