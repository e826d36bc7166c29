#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <unordered_map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmora::host {

// A database failure, carrying the engine's own text and the statement that failed.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, const QString& sql = {});
  const QString& Message() const { return message_; }
  const QString& Sql() const { return sql_; }

 private:
  QString message_;
  QString sql_;
};

enum class Engine { Sqlite, Postgres };

// Named parameters, ":NAME" in the SQL text, given without the colon.
using Params = QVariantMap;

// One result row; column names are matched without regard to case because
// PostgreSQL folds unquoted names to lower case and SQLite keeps them as written.
class Row {
 public:
  Row() = default;
  Row(QStringList names, QVariantList values);

  bool Has(const QString& column) const { return IndexOf(column) >= 0; }
  QVariant Value(const QString& column) const;  // null QVariant when absent
  QString Str(const QString& column) const;
  int Int(const QString& column, int fallback = 0) const;
  qint64 Int64(const QString& column, qint64 fallback = 0) const;
  double Float(const QString& column, double fallback = 0.0) const;
  bool IsNull(const QString& column) const;
  int Size() const { return values_.size(); }
  const QStringList& Names() const { return names_; }
  const QVariantList& Values() const { return values_; }

 private:
  int IndexOf(const QString& column) const;
  QStringList names_;  // as the engine names them
  QVariantList values_;
};

struct ColumnInfo {
  QString name;  // upper case
  QString type;  // as the engine reports it, upper case
  bool not_null = false;
  QString default_value;
};

// The host's data access: one connection chosen by URL.
//   sqlite:PATH, sqlite::memory:, postgresql://user[:password]@host[:port]/db
class Db {
 public:
  static std::unique_ptr<Db> Open(const QString& url);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  Engine GetEngine() const { return engine_; }
  const QString& Url() const { return url_; }
  // Where the embedded database lives (empty for memory and server engines).
  QString FilePath() const { return file_path_; }

  // The Qt connection, for the grid models of list windows.
  QSqlDatabase QtDatabase() const;

  std::optional<Row> QueryOne(const QString& sql, const Params& params = {});
  std::vector<Row> QueryAll(const QString& sql, const Params& params = {});
  // The first column of the first row, null when there is no row.
  QVariant QueryValue(const QString& sql, const Params& params = {});
  // Runs a statement; answers the number of rows it touched.
  int Exec(const QString& sql, const Params& params = {});

  // Transactions nest: only the outermost commit or rollback reaches the engine,
  // and a rollback at any depth makes the outermost commit a rollback.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return depth_ > 0; }
  bool RollbackOnly() const { return rollback_only_; }

  // Next value of the generator GID_<table>, step 1, taken before the insert.
  qint64 DBGetNewID(const QString& generator);
  void CreateGenerator(const QString& generator, qint64 start_after = 0);
  bool GeneratorExists(const QString& generator);

  // One text column of one row, by table, column and where clause.
  QString QueryMemoField(const QString& table, const QString& column, const QString& where,
                         const Params& params = {});
  void UpdateMemoField(const QString& table, const QString& column, const QString& where,
                       const QString& value, const Params& params = {});
  QVariant GetMaxFieldVal(const QString& table, const QString& column, const QString& where = {},
                          const Params& params = {});
  int GetCountFieldVal(const QString& table, const QString& where = {}, const Params& params = {});

  // Catalogue, for the schema tool. Names are upper case.
  QStringList Tables();
  std::vector<ColumnInfo> Columns(const QString& table);
  QStringList Indexes();
  QStringList Generators();

 private:
  friend class Savepoint;
  Db(Engine engine, QString url, QString connection, QString file_path);
  int savepoints_ = 0;
  class Query;
  struct Statement;
  // Prepared statements by their text; a statement without parameters (DDL among them)
  // empties the cache, so no plan outlives a schema change.
  Statement& Prepared(const QString& sql);
  std::unordered_map<QString, std::unique_ptr<Statement>> statements_;
  QString connection_;
  Engine engine_;
  QString url_;
  QString file_path_;
  int depth_ = 0;
  bool rollback_only_ = false;
};

// Work inside an open transaction that may fail on its own: unless released, everything done
// since it was taken is undone and the transaction goes on as it was (PostgreSQL would
// otherwise refuse every later statement of an aborted transaction).
class Savepoint {
 public:
  explicit Savepoint(Db& db);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Release();

 private:
  Db& db_;
  QString name_;
  int depth_;
  bool rollback_only_;
  bool done_ = false;
};

// Rolls back unless committed; nests inside an open transaction.
class Transaction {
 public:
  explicit Transaction(Db& db) : db_(db) { db_.StartTransaction(); }
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Db& db_;
  bool done_ = false;
};

}  // namespace velmora::host
