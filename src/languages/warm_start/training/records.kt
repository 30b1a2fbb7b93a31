// Training sample for the prediction caches: records read from script
// values, files and permissions, expression-heavy helpers, written for this
// purpose.
package org.example.records

import java.io.File
import java.io.FileNotFoundException
import java.net.URLDecoder
import java.nio.charset.StandardCharsets
import java.security.MessageDigest
import java.util.Locale
import java.util.UUID

@Target(AnnotationTarget.PROPERTY, AnnotationTarget.FIELD)
@Retention(AnnotationRetention.RUNTIME)
annotation class Field(val key: String = "")

@Target(AnnotationTarget.PROPERTY, AnnotationTarget.FIELD)
annotation class Required

annotation class Range(val min: Long = Long.MIN_VALUE, val max: Long = Long.MAX_VALUE)

annotation class OneOf(val values: Array<String>)

interface Record

enum class Encoding(val charset: String) {
  UTF8("utf-8"),
  BASE64("base64") {
    override fun decode(text: String): ByteArray = java.util.Base64.getDecoder().decode(text)
  };

  open fun decode(text: String): ByteArray = text.toByteArray(Charsets.UTF_8)
}

class ReadingOptions : Record {
  @Field val encoding: Encoding = Encoding.UTF8

  @Field @Range(min = 0) val position: Long? = null

  @Field(key = "length") @Range(min = 1, max = 64L * 1024 * 1024) val maxLength: Long? = null
}

class WritingOptions : Record {
  @Field val encoding: Encoding = Encoding.UTF8

  @Field val append: Boolean = false

  @Field @OneOf(values = ["none", "md5", "sha256"]) val checksum: String = "none"
}

data class FileInfo(
    val exists: Boolean,
    val isDirectory: Boolean = false,
    val size: Long? = null,
    val modificationTime: Double? = null,
    val md5: String? = null,
    val uri: String,
)

sealed class FileSystemException(message: String, cause: Throwable? = null) : Exception(message, cause) {
  class NotFound(path: String) : FileSystemException("File '$path' could not be found")

  class NotReadable(path: String, cause: Throwable) : FileSystemException("File '$path' is not readable", cause)

  class NotWritable(path: String) : FileSystemException("Location '$path' is not writable")

  class UnsupportedScheme(uri: String) : FileSystemException("Unsupported scheme in '$uri'; expected file://")

  val code: String
    get() =
        "ERR_FILESYSTEM_" +
            when (this) {
              is NotFound -> "NOT_FOUND"
              is NotReadable -> "CANNOT_READ"
              is NotWritable -> "CANNOT_WRITE"
              is UnsupportedScheme -> "SCHEME"
            }
}

class FileSystem(private val root: File, private val permissions: PathPermissions = PathPermissions(root)) {
  private fun fileOf(uri: String): File {
    if (!uri.startsWith("file://")) throw FileSystemException.UnsupportedScheme(uri)
    val path = URLDecoder.decode(uri.removePrefix("file://"), StandardCharsets.UTF_8.name())
    return File(path).canonicalFile
  }

  fun getInfo(uri: String, md5: Boolean = false): FileInfo {
    val file = fileOf(uri)
    if (!permissions.canRead(file)) throw FileSystemException.NotReadable(file.path, SecurityException("outside of sandbox"))
    if (!file.exists()) return FileInfo(exists = false, uri = uri)
    return FileInfo(
        exists = true,
        isDirectory = file.isDirectory,
        size = if (file.isDirectory) file.walkTopDown().filter(File::isFile).sumOf(File::length) else file.length(),
        modificationTime = file.lastModified() / 1000.0,
        md5 = if (md5 && file.isFile) file.digest("MD5") else null,
        uri = "file://${file.path}" + if (file.isDirectory) "/" else "",
    )
  }

  fun read(uri: String, options: ReadingOptions = ReadingOptions()): String {
    val file = fileOf(uri)
    val bytes =
        try {
          file.readBytes()
        } catch (e: FileNotFoundException) {
          throw FileSystemException.NotFound(file.path)
        }
    val from = (options.position ?: 0L).coerceAtMost(bytes.size.toLong()).toInt()
    val to = options.maxLength?.let { (from + it).coerceAtMost(bytes.size.toLong()).toInt() } ?: bytes.size
    val slice = bytes.copyOfRange(from, to)
    return when (options.encoding) {
      Encoding.UTF8 -> slice.toString(Charsets.UTF_8)
      Encoding.BASE64 -> java.util.Base64.getEncoder().encodeToString(slice)
    }
  }

  fun write(uri: String, contents: String, options: WritingOptions = WritingOptions()): String? {
    val file = fileOf(uri)
    if (!permissions.canWrite(file)) throw FileSystemException.NotWritable(file.path)
    file.parentFile?.mkdirs()
    val bytes = options.encoding.decode(contents)
    if (options.append) file.appendBytes(bytes) else file.writeBytes(bytes)
    return when (options.checksum) {
      "md5" -> file.digest("MD5")
      "sha256" -> file.digest("SHA-256")
      else -> null
    }
  }

  fun listDirectory(uri: String): List<String> =
      fileOf(uri).let { dir ->
        dir.list()?.sorted() ?: throw if (dir.exists()) FileSystemException.NotReadable(dir.path, IllegalStateException()) else FileSystemException.NotFound(dir.path)
      }

  fun makeTemporary(extension: String = "tmp"): String {
    val name = "${UUID.randomUUID()}.${extension.lowercase(Locale.ROOT).trimStart('.')}"
    return "file://" + File(root, "tmp/$name").path
  }
}

class PathPermissions(private vararg val roots: File) {
  fun canRead(file: File) = roots.any { file.startsWith(it) } || file.path.startsWith("/proc/self/")

  fun canWrite(file: File) = roots.any { root -> file.canonicalPath.startsWith(root.canonicalPath + File.separator) }
}

fun File.digest(algorithm: String): String {
  val digest = MessageDigest.getInstance(algorithm)
  inputStream().buffered().use { input ->
    val buffer = ByteArray(8 * 1024)
    while (true) {
      val n = input.read(buffer)
      if (n == -1) break
      digest.update(buffer, 0, n)
    }
  }
  return digest.digest().joinToString(separator = "") { byte -> "%02x".format(byte) }
}

object Literals {
  const val MASK: Int = 0x7FFF_FFFF
  const val FLAGS: Long = 0b1010_0101L
  const val BIG: Long = 9_007_199_254_740_993L
  const val RATIO: Float = 1.5f
  const val EPSILON: Double = 1e-9
  const val NEWLINE: Char = '\n'
  const val QUOTE: Char = '\''
  const val TAB_STRING = "a\tb\\c\"d\u00e9"
  val UNSIGNED: UInt = 42u
  val UNSIGNED_LONG: ULong = 0xFFFF_FFFF_FFFFuL

  val json =
      """
      {
        "name": "example",
        "version": "${'$'}{VERSION}",
        "items": [1, 2, 3]
      }
      """
          .trimIndent()

  val table =
      """
      |id | name
      |---+------
      |1  | one
      """
          .trimMargin()
}

fun describe(value: Any?): String =
    when (value) {
      null -> "nothing"
      is Int, is Long, is Short -> "integer $value"
      is Float, is Double -> "decimal ${"%.3f".format(value)}"
      is CharSequence -> if (value.isEmpty()) "empty text" else "text of ${value.length}: \"$value\""
      is Collection<*> -> "collection of ${value.size}${if (value.isEmpty()) "" else ", first ${describe(value.first())}"}"
      is Map<*, *> -> value.entries.joinToString(prefix = "{", postfix = "}") { (k, v) -> "$k=${describe(v)}" }
      is Array<*> -> describe(value.asList())
      is Record -> "record ${value::class.simpleName}"
      !is Comparable<*> -> "opaque ${value.javaClass.name}"
      else -> "value $value"
    }

fun classify(code: Int): String =
    when (code) {
      in 100..199 -> "informational"
      in 200..299 -> "success"
      301, 302, 303, 307, 308 -> "redirect"
      in 400 until 500 -> "client error"
      !in 0..599 -> "invalid"
      else -> "server error"
    }

fun findFirstDuplicate(rows: List<List<String>>): Pair<Int, Int>? {
  val seen = HashSet<String>()
  outer@ for ((r, row) in rows.withIndex()) {
    for ((c, cell) in row.withIndex()) {
      if (cell.isBlank()) continue@outer
      if (!seen.add(cell)) return r to c
    }
  }
  return null
}

fun sumPositive(numbers: List<Int>): Int {
  var total = 0
  numbers.forEach {
    if (it < 0) return@forEach
    total += it
  }
  return total
}

fun firstLong(words: Sequence<String>): String? =
    words.firstOrNull(fun(word: String): Boolean {
      if (word.length < 8) return false
      return word.all { it.isLetter() }
    })

class Tokenizer(private val text: String) : Iterator<Tokenizer.Token> {
  sealed class Token {
    data class Word(val text: String) : Token()

    data class Number(val value: Double) : Token()

    data class Symbol(val char: Char) : Token()

    object End : Token()
  }

  private var pos = 0

  override fun hasNext(): Boolean = pos <= text.length

  override fun next(): Token {
    while (pos < text.length && text[pos].isWhitespace()) pos++
    if (pos >= text.length) {
      pos++
      return Token.End
    }
    val start = pos
    val c = text[pos]
    return when {
      c.isLetter() || c == '_' -> {
        while (pos < text.length && (text[pos].isLetterOrDigit() || text[pos] == '_')) pos++
        Token.Word(text.substring(start, pos))
      }
      c.isDigit() -> {
        while (pos < text.length && (text[pos].isDigit() || text[pos] == '.')) pos++
        Token.Number(text.substring(start, pos).toDouble())
      }
      else -> Token.Symbol(c).also { pos++ }
    }
  }

  inner class Peeker {
    fun peek(): Char? = text.getOrNull(pos)

    fun remaining(): Int = text.length - this@Tokenizer.pos
  }
}

fun evaluate(expression: String): Double {
  val tokens = Tokenizer(expression).asSequence().toList()
  var i = 0
  fun peek() = tokens[i]
  fun expect(char: Char) {
    val t = tokens[i++]
    require(t is Tokenizer.Token.Symbol && t.char == char) { "Expected '$char' at token ${i - 1}, found $t" }
  }
  lateinit var sum: () -> Double
  fun atom(): Double =
      when (val t = tokens[i++]) {
        is Tokenizer.Token.Number -> t.value
        is Tokenizer.Token.Symbol ->
            when (t.char) {
              '(' -> sum().also { expect(')') }
              '-' -> -atom()
              else -> throw IllegalArgumentException("Unexpected '${t.char}'")
            }
        else -> throw IllegalArgumentException("Unexpected $t")
      }
  fun product(): Double {
    var value = atom()
    while (true) {
      val t = peek() as? Tokenizer.Token.Symbol ?: return value
      value =
          when (t.char) {
            '*' -> value * atom().also { i++ }.let { it }
            '/' -> {
              i++
              value / atom()
            }
            else -> return value
          }
    }
  }
  sum = {
    var value = product()
    while ((peek() as? Tokenizer.Token.Symbol)?.char.let { it == '+' || it == '-' }) {
      val op = (tokens[i++] as Tokenizer.Token.Symbol).char
      value = if (op == '+') value + product() else value - product()
    }
    value
  }
  return sum()
}

class Version(val major: Int, val minor: Int = 0, val patch: Int = 0) : Comparable<Version> {
  constructor(text: String) : this(text.split('.').map(String::toInt))

  private constructor(parts: List<Int>) : this(parts.getOrElse(0) { 0 }, parts.getOrElse(1) { 0 }, parts.getOrElse(2) { 0 })

  init {
    require(major >= 0 && minor >= 0 && patch >= 0) { "Negative version part in $major.$minor.$patch" }
  }

  override fun compareTo(other: Version): Int = compareValuesBy(this, other, Version::major, Version::minor, Version::patch)

  operator fun component1() = major

  operator fun component2() = minor

  override fun toString() = "$major.$minor.$patch"
}
