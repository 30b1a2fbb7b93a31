// Training sample for the prediction caches: Android-style activities,
// view models, adapters and composable screens, written for this purpose.
package org.example.activities

import android.annotation.SuppressLint
import android.content.Context
import android.content.SharedPreferences
import android.os.Build
import android.os.Bundle
import android.view.LayoutInflater
import android.view.View
import android.view.ViewGroup
import android.widget.TextView
import androidx.appcompat.app.AppCompatActivity
import androidx.compose.foundation.clickable
import androidx.compose.foundation.layout.Column
import androidx.compose.foundation.layout.Row
import androidx.compose.foundation.layout.fillMaxWidth
import androidx.compose.foundation.layout.padding
import androidx.compose.material3.Text
import androidx.compose.runtime.Composable
import androidx.compose.runtime.getValue
import androidx.compose.runtime.mutableStateOf
import androidx.compose.runtime.remember
import androidx.compose.runtime.setValue
import androidx.compose.ui.Modifier
import androidx.compose.ui.unit.dp
import androidx.lifecycle.LiveData
import androidx.lifecycle.MutableLiveData
import androidx.lifecycle.ViewModel
import androidx.lifecycle.viewModelScope
import androidx.recyclerview.widget.DiffUtil
import androidx.recyclerview.widget.RecyclerView
import kotlinx.coroutines.Job
import kotlinx.coroutines.delay
import kotlinx.coroutines.flow.MutableStateFlow
import kotlinx.coroutines.flow.StateFlow
import kotlinx.coroutines.flow.asStateFlow
import kotlinx.coroutines.flow.update
import kotlinx.coroutines.launch

data class Contact(val id: Long, val name: String, val phone: String?, val favorite: Boolean = false) {
  val initials: String
    get() = name.split(' ').filter { it.isNotBlank() }.take(2).joinToString("") { it.first().uppercase() }
}

sealed class UiState<out T> {
  object Loading : UiState<Nothing>()

  data class Ready<T>(val data: T, val refreshing: Boolean = false) : UiState<T>()

  data class Failed(val error: Throwable, val canRetry: Boolean = true) : UiState<Nothing>()
}

interface ContactSource {
  suspend fun load(query: String?): List<Contact>

  suspend fun toggleFavorite(id: Long): Boolean
}

class ContactsViewModel(private val source: ContactSource) : ViewModel() {
  private val _state = MutableStateFlow<UiState<List<Contact>>>(UiState.Loading)
  val state: StateFlow<UiState<List<Contact>>> = _state.asStateFlow()
  private val _selected = MutableLiveData<Contact?>()
  val selected: LiveData<Contact?> get() = _selected
  private var searchJob: Job? = null

  init {
    refresh()
  }

  fun refresh(query: String? = null) {
    searchJob?.cancel()
    searchJob =
        viewModelScope.launch {
          _state.update { current -> if (current is UiState.Ready) current.copy(refreshing = true) else UiState.Loading }
          if (!query.isNullOrBlank()) delay(DEBOUNCE_MS)
          _state.value =
              try {
                UiState.Ready(source.load(query?.trim()).sortedWith(compareByDescending<Contact> { it.favorite }.thenBy { it.name }))
              } catch (e: Exception) {
                UiState.Failed(e, canRetry = e !is SecurityException)
              }
        }
  }

  fun select(contact: Contact?) {
    _selected.value = contact
  }

  fun toggleFavorite(contact: Contact) =
      viewModelScope.launch {
        val nowFavorite = source.toggleFavorite(contact.id)
        _state.update { state ->
          when (state) {
            is UiState.Ready -> state.copy(data = state.data.map { if (it.id == contact.id) it.copy(favorite = nowFavorite) else it })
            else -> state
          }
        }
      }

  companion object {
    private const val DEBOUNCE_MS = 300L
  }
}

class ContactAdapter(private val onClick: (Contact) -> Unit) : RecyclerView.Adapter<ContactAdapter.Holder>() {
  private var items: List<Contact> = emptyList()

  class Holder(view: View) : RecyclerView.ViewHolder(view) {
    val name: TextView = view.findViewById(android.R.id.text1)
    val phone: TextView = view.findViewById(android.R.id.text2)
  }

  fun submit(newItems: List<Contact>) {
    val diff =
        DiffUtil.calculateDiff(
            object : DiffUtil.Callback() {
              override fun getOldListSize() = items.size

              override fun getNewListSize() = newItems.size

              override fun areItemsTheSame(oldPos: Int, newPos: Int) = items[oldPos].id == newItems[newPos].id

              override fun areContentsTheSame(oldPos: Int, newPos: Int) = items[oldPos] == newItems[newPos]
            })
    items = newItems
    diff.dispatchUpdatesTo(this)
  }

  override fun onCreateViewHolder(parent: ViewGroup, viewType: Int): Holder {
    val view = LayoutInflater.from(parent.context).inflate(android.R.layout.simple_list_item_2, parent, false)
    return Holder(view)
  }

  @SuppressLint("SetTextI18n")
  override fun onBindViewHolder(holder: Holder, position: Int) {
    val contact = items[position]
    holder.name.text = if (contact.favorite) "★ ${contact.name}" else contact.name
    holder.phone.text = contact.phone ?: "—"
    holder.phone.visibility = if (contact.phone == null) View.GONE else View.VISIBLE
    holder.itemView.setOnClickListener { onClick(contact) }
  }

  override fun getItemCount(): Int = items.size

  override fun getItemId(position: Int): Long = items[position].id
}

class ContactsActivity : AppCompatActivity() {
  private lateinit var adapter: ContactAdapter
  private val prefs: SharedPreferences by lazy { getSharedPreferences("contacts", Context.MODE_PRIVATE) }
  private var lastQuery: String?
    get() = prefs.getString(KEY_QUERY, null)
    set(value) = prefs.edit().putString(KEY_QUERY, value).apply()

  override fun onCreate(savedInstanceState: Bundle?) {
    super.onCreate(savedInstanceState)
    adapter = ContactAdapter { contact -> openDetails(contact) }
    val restored = savedInstanceState?.getString(KEY_QUERY) ?: lastQuery
    if (restored != null) title = "Search: $restored"
    if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.TIRAMISU) {
      onBackInvokedDispatcher.registerOnBackInvokedCallback(0) { finish() }
    }
  }

  override fun onSaveInstanceState(outState: Bundle) {
    super.onSaveInstanceState(outState)
    outState.putString(KEY_QUERY, lastQuery)
  }

  private fun openDetails(contact: Contact) {
    startActivity(
        intent.setClass(this, ContactsActivity::class.java).apply {
          putExtra(EXTRA_ID, contact.id)
          putExtra(EXTRA_NAME, contact.name)
        })
  }

  companion object {
    private const val KEY_QUERY = "query"
    const val EXTRA_ID = "org.example.contact.ID"
    const val EXTRA_NAME = "org.example.contact.NAME"
  }
}

@Composable
fun ContactRow(contact: Contact, modifier: Modifier = Modifier, onToggle: (Contact) -> Unit = {}) {
  Row(modifier = modifier.fillMaxWidth().padding(horizontal = 16.dp, vertical = 8.dp).clickable { onToggle(contact) }) {
    Text(text = contact.initials, modifier = Modifier.padding(end = 12.dp))
    Column(modifier = Modifier.weight(1f)) {
      Text(contact.name)
      contact.phone?.let { Text(it) }
    }
    if (contact.favorite) {
      Text("★")
    }
  }
}

@Composable
fun ContactList(state: UiState<List<Contact>>, onRetry: () -> Unit, onToggle: (Contact) -> Unit) {
  when (state) {
    UiState.Loading -> Text("Loading…")
    is UiState.Failed ->
        Column {
          Text("Could not load contacts: ${state.error.localizedMessage ?: state.error::class.simpleName}")
          if (state.canRetry) Text("Retry", modifier = Modifier.clickable(onClick = onRetry))
        }
    is UiState.Ready ->
        Column {
          if (state.refreshing) Text("Refreshing…")
          state.data.forEach { contact -> ContactRow(contact, onToggle = onToggle) }
          if (state.data.isEmpty()) Text("No contacts")
        }
  }
}

@Composable
fun Counter(initial: Int = 0, label: @Composable (Int) -> Unit) {
  var count by remember { mutableStateOf(initial) }
  val doubled = remember(count) { count * 2 }
  Column(Modifier.clickable { count++ }) {
    label(count)
    Text("x2 = $doubled")
  }
}

abstract class BaseFragment<B : Any>(private val inflate: (LayoutInflater, ViewGroup?, Boolean) -> B) {
  private var _binding: B? = null
  protected val binding: B
    get() = checkNotNull(_binding) { "Binding used outside of the view's lifetime" }

  fun onCreateView(inflater: LayoutInflater, container: ViewGroup?, savedInstanceState: Bundle?): B =
      inflate(inflater, container, false).also { _binding = it }

  open fun onDestroyView() {
    _binding = null
  }
}

object Permissions {
  enum class Status {
    GRANTED,
    DENIED,
    UNDETERMINED;

    val isGranted get() = this == GRANTED
  }

  private val cache = mutableMapOf<String, Status>()

  fun status(context: Context, permission: String): Status =
      cache.getOrPut(permission) {
        when (context.checkSelfPermission(permission)) {
          0 -> Status.GRANTED
          -1 -> Status.DENIED
          else -> Status.UNDETERMINED
        }
      }

  fun summary(context: Context, vararg permissions: String): Map<String, Any> {
    val statuses = permissions.associateWith { status(context, it) }
    return mapOf(
        "status" to
            when {
              statuses.values.all(Status::isGranted) -> "granted"
              statuses.values.any { it == Status.DENIED } -> "denied"
              else -> "undetermined"
            },
        "expires" to "never",
        "canAskAgain" to statuses.values.none { it == Status.DENIED },
        "granted" to statuses.values.all { it.isGranted },
    )
  }
}
