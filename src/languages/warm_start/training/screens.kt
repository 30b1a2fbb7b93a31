// Training sample for the prediction caches: Android-style view code,
// coroutines and builders, written for this purpose.
package org.example.ui

import android.content.Context
import android.os.Bundle
import android.view.View
import androidx.annotation.Keep
import kotlinx.coroutines.CoroutineScope
import kotlinx.coroutines.Dispatchers
import kotlinx.coroutines.Job
import kotlinx.coroutines.delay
import kotlinx.coroutines.flow.Flow
import kotlinx.coroutines.flow.MutableStateFlow
import kotlinx.coroutines.flow.StateFlow
import kotlinx.coroutines.flow.flow
import kotlinx.coroutines.launch
import kotlinx.coroutines.withContext

@Target(AnnotationTarget.CLASS, AnnotationTarget.FUNCTION)
@Retention(AnnotationRetention.RUNTIME)
annotation class Screen(val route: String, val title: String = "")

data class UiState(
    val loading: Boolean = false,
    val items: List<String> = emptyList(),
    val error: String? = null,
    val selected: Int = -1,
)

sealed interface Event {
    data class Clicked(val position: Int) : Event
    data class Typed(val text: String) : Event
    object Refresh : Event
}

@Keep
@Screen(route = "home", title = "Home")
class HomeViewModel(
    private val scope: CoroutineScope,
    private val loader: suspend (String) -> List<String>,
) {
    private val _state = MutableStateFlow(UiState())
    val state: StateFlow<UiState> = _state
    private var job: Job? = null
    private var query: String = ""

    fun onEvent(event: Event) {
        when (event) {
            is Event.Clicked -> select(event.position)
            is Event.Typed -> {
                query = event.text
                refresh()
            }
            Event.Refresh -> refresh()
        }
    }

    private fun select(position: Int) {
        val current = _state.value
        if (position !in current.items.indices) return
        _state.value = current.copy(selected = position)
    }

    fun refresh() {
        job?.cancel()
        job = scope.launch {
            _state.value = _state.value.copy(loading = true, error = null)
            try {
                val items = withContext(Dispatchers.IO) { loader(query) }
                _state.value = UiState(items = items)
            } catch (e: Exception) {
                _state.value = _state.value.copy(loading = false, error = e.message ?: "failed")
            }
        }
    }

    fun ticks(period: Long): Flow<Int> = flow {
        var n = 0
        while (true) {
            emit(n++)
            delay(period)
        }
    }

    companion object {
        private const val PAGE = 20

        @JvmStatic
        fun create(scope: CoroutineScope): HomeViewModel = HomeViewModel(scope) { q ->
            List(PAGE) { index -> "$q #$index" }
        }
    }
}

open class BaseView @JvmOverloads constructor(
    context: Context,
    private val tag: String = "base",
) : View(context), View.OnClickListener {
    protected open val padding: Int = 8
    private var clicks = 0
    var onSelected: ((Int) -> Unit)? = null

    override fun onClick(v: View?) {
        clicks += 1
        onSelected?.invoke(clicks)
        if (v == null) return
        v.visibility = if (clicks % 2 == 0) View.VISIBLE else View.GONE
    }

    open fun bind(state: UiState) {
        isEnabled = !state.loading
        state.error?.let { message -> contentDescription = message }
        if (state.selected >= 0) alpha = 0.5f else alpha = 1f
    }

    protected fun Int.dp(): Int = (this * resources.displayMetrics.density + 0.5f).toInt()
}

class ListView(context: Context) : BaseView(context, "list") {
    override val padding = 16
    private val rows = ArrayList<String>()

    override fun bind(state: UiState) {
        super.bind(state)
        rows.clear()
        rows.addAll(state.items)
        if (rows.isEmpty()) {
            contentDescription = "empty"
        } else if (rows.size == 1) {
            contentDescription = rows[0]
        } else {
            contentDescription = "${rows.size} rows"
        }
    }

    fun restore(bundle: Bundle?) {
        val saved = bundle?.getStringArrayList(KEY) ?: return
        rows += saved
    }

    fun save(bundle: Bundle) {
        bundle.putStringArrayList(KEY, rows)
    }

    private companion object {
        const val KEY = "rows"
    }
}

class HtmlBuilder {
    private val out = StringBuilder()
    private var depth = 0

    fun tag(name: String, vararg attributes: Pair<String, String>, body: HtmlBuilder.() -> Unit = {}) {
        out.append("  ".repeat(depth)).append('<').append(name)
        for ((key, value) in attributes) out.append(' ').append(key).append("=\"").append(value).append('"')
        out.append(">\n")
        depth++
        body()
        depth--
        out.append("  ".repeat(depth)).append("</").append(name).append(">\n")
    }

    fun text(value: String) {
        out.append("  ".repeat(depth)).append(value.replace("<", "&lt;")).append('\n')
    }

    override fun toString() = out.toString()
}

fun html(body: HtmlBuilder.() -> Unit): String = HtmlBuilder().apply(body).toString()

suspend fun retry(times: Int, block: suspend () -> Boolean): Boolean {
    repeat(times) { attempt ->
        if (block()) return true
        delay(100L * (attempt + 1))
    }
    return false
}

fun page(): String = html {
    tag("html") {
        tag("body", "class" to "main") {
            tag("h1") { text("Items") }
            listOf("one", "two").forEach { tag("p") { text(it) } }
        }
    }
}

class Matrix(val rows: Int, val cols: Int) {
    private val data = DoubleArray(rows * cols)

    operator fun get(r: Int, c: Int): Double = data[r * cols + c]
    operator fun set(r: Int, c: Int, value: Double) {
        data[r * cols + c] = value
    }

    operator fun times(other: Matrix): Matrix {
        require(cols == other.rows)
        val result = Matrix(rows, other.cols)
        for (r in 0 until rows) for (c in 0 until other.cols) {
            var sum = 0.0
            for (k in 0 until cols) sum += this[r, k] * other[k, c]
            result[r, c] = sum
        }
        return result
    }

    operator fun plus(other: Matrix) = Matrix(rows, cols).also { m ->
        for (i in data.indices) m.data[i] = data[i] + other.data[i]
    }
}

fun parseFlags(args: List<String>): Map<String, String?> {
    val flags = linkedMapOf<String, String?>()
    var i = 0
    while (i < args.size) {
        val arg = args[i]
        if (arg.startsWith("--")) {
            val name = arg.removePrefix("--")
            val next = args.getOrNull(i + 1)
            if (next != null && !next.startsWith("-")) {
                flags[name] = next
                i += 2
                continue
            }
            flags[name] = null
        } else if (arg == "-h") flags["help"] = null
        i++
    }
    return flags
}
